// The whole face on a real processor, without a window: layout, the tick, gestures and the
// compare actions, the Setup menu and the keys.
#include "EditorFixture.h"

#include "appkit/AboutPanel.h"
#include "appkit/LoadPanel.h"
#include "editor/AboutConfig.h"
#include "processor/Settings.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace solvane::tests
{
namespace
{
using Rect = juce::Rectangle<int>;

void setReal (juce::RangedAudioParameter* p, float real) { p->setValueNotifyingHost (p->convertTo0to1 (real)); }

struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (! i.isSeparator)
            items.push_back ({ i.isSectionHeader ? 0 : i.itemID, i.text, i.isEnabled, i.isTicked });
    }
    return items;
}

const Item* find (const std::vector<Item>& items, int id)
{
    for (const auto& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

using Face = EditorFixture;

// Whether the component would be seen in the face: it and every parent below the editor are
// visible (the tests' editors are never on a screen, so isShowing() would say no to all).
bool shownIn (const juce::Component& c, const juce::Component& editor)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p == &editor)
            return true;
        if (! p->isVisible())
            return false;
    }
    return false;
}

TEST_F (Face, OpensAtTheStoredZoom)
{
    const std::pair<juce::StringPairArray, std::pair<int, int>> cases[] {
        { {}, { 1360, 765 } },
        { []
          { juce::StringPairArray k; k.set ("zoom", "0.75"); return k; }(),
          { 1020, 574 } },
        { []
          { juce::StringPairArray k; k.set ("zoom", "nan"); return k; }(),
          { 1360, 765 } },
        { []
          { juce::StringPairArray k; k.set ("scale", "1.0"); return k; }(),
          { 960, 540 } },
    };
    for (const auto& [keys, size] : cases)
    {
        store (keys);
        auto editor = open();
        EXPECT_EQ (editor->getWidth(), size.first);
        EXPECT_EQ (editor->getHeight(), size.second);
        EXPECT_FALSE (editor->userSized);
    }
}

// The design figures at 100 %: both rows, the strip, the PRO switch, with the panel closed
// and open.
TEST_F (Face, LayoutAtOneHundredPercent)
{
    auto editor = open();
    EditorProbe probe { *editor };
    processor->workspace.showVoiceB = true;
    editor->pull();
    ASSERT_EQ (editor->getWidth(), 1360);
    EXPECT_EQ (editor->canvasComponent().getBounds(), Rect (0, 0, 1360, 765));

    const char* row1[] { "interval", "amount", "decay", "tone", "mix" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (probe.onCanvas (probe.knob (row1[i])), Rect (176 + 168 * i, 589, 168, 138)) << row1[i];
    EXPECT_EQ (probe.onCanvas (probe.freeze()), Rect (1016, 589, 168, 138));
    EXPECT_EQ (probe.onCanvas (probe.strip()), Rect (176, 733, 1008, 22));
    // With the panel closed the second row is folded away, voice B's knob with it.
    EXPECT_TRUE (probe.knob ("voiceb").isVisible());
    EXPECT_FALSE (shownIn (probe.knob ("voiceb"), *editor));

    editor->fold = 1.0f;
    editor->proOpen = true;
    editor->placeControls();
    EXPECT_EQ (probe.onCanvas (probe.knob ("interval")).getY(), 489);
    EXPECT_EQ (probe.onCanvas (probe.strip()).getY(), 633);
    EXPECT_TRUE (shownIn (probe.knob ("voiceb"), *editor));
    const char* row2[] { "voiceb", "voiceblevel", "predelay", "bloom", "mod", "density", "lowcut", "duck", "output" };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (probe.onCanvas (probe.knob (row2[i])), Rect (176 + 112 * i, 663, 112, 82)) << row2[i];
    EXPECT_EQ (probe.onCanvas (probe.proSwitch()), Rect (88, 691, 64, 26));
}

TEST_F (Face, HiddenRowsRecentreTheSecondRow)
{
    auto editor = open();
    EditorProbe probe { *editor };
    struct Case
    {
        bool voiceB, bloom, duck;
        int visible;
    };
    for (const auto& c : { Case { true, true, true, 9 }, Case { false, true, true, 7 }, Case { false, false, false, 5 } })
    {
        processor->workspace.showVoiceB = c.voiceB;
        processor->workspace.showBloom = c.bloom;
        processor->workspace.showDuck = c.duck;
        editor->tick();
        EXPECT_EQ (probe.knob ("voiceb").isVisible(), c.voiceB);
        EXPECT_EQ (probe.knob ("bloom").isVisible(), c.bloom);
        EXPECT_EQ (probe.knob ("duck").isVisible(), c.duck);
        const int first = 28 + 652 - (c.visible * 112) / 2;
        const auto& leftmost = c.voiceB ? probe.knob ("voiceb") : probe.knob ("predelay");
        EXPECT_EQ (leftmost.getX(), first) << c.visible;
        EXPECT_EQ (probe.proSwitch().getX(), first - 88) << c.visible;
    }
}

TEST_F (Face, ZeroSizeDividesByNothing)
{
    auto editor = open();
    editor->setSize (0, 0);
    EXPECT_EQ (editor->canvasComponent().getWidth(), 1360);
    EXPECT_TRUE (std::isfinite (editor->canvasComponent().getTransform().mat00));
    editor->setSize (1920, 1200);
    EXPECT_EQ (editor->canvasComponent().getBounds(), Rect (0, 0, 1360, 850));
    EditorProbe probe { *editor };
    // The first row and the strip keep their distances from the canvas's bottom.
    EXPECT_EQ (probe.onCanvas (probe.strip()).getY(), 850 - 32);
    EXPECT_EQ (editor->skyBounds, Rect (0, 0, 1360, 850 - 186));
}

TEST_F (Face, ZoomStepsAreStoredAtOnce)
{
    auto editor = open();
    const std::pair<int, std::pair<int, int>> cases[] { { 44, { 2720, 1530 } }, { 40, { 1020, 574 } }, { 43, { 2040, 1148 } } };
    for (const auto& [id, size] : cases)
    {
        editor->setupChosen (id);
        EXPECT_EQ (editor->getWidth(), size.first) << id;
        EXPECT_EQ (editor->getHeight(), size.second) << id;
        EXPECT_DOUBLE_EQ (storedZoom(), size.first / 1360.0) << id;
    }
    // A size the user gives the window is stored by the tick half a second later.
    editor->setSize (1500, 844);
    EXPECT_TRUE (editor->userSized);
    editor->tick();
    EXPECT_DOUBLE_EQ (storedZoom(), 2040 / 1360.0);
    editor->userSizedAt -= 0.6;
    editor->tick();
    EXPECT_DOUBLE_EQ (storedZoom(), 1500 / 1360.0);
    EXPECT_FALSE (editor->userSized);
}

TEST_F (Face, TickShowsTheProcessorsState)
{
    auto editor = open();
    EditorProbe probe { *editor };
    EXPECT_FALSE (probe.freeze().on);
    EXPECT_FALSE (probe.power().on);

    processor->apvts.getParameter ("freeze")->setValueNotifyingHost (1.0f);
    processor->bypass->setValueNotifyingHost (1.0f);
    processor->workspace.pro = true;
    editor->tick();
    EXPECT_TRUE (probe.freeze().on);
    EXPECT_TRUE (probe.power().on);
    EXPECT_TRUE (probe.proSwitch().on);
    EXPECT_TRUE (probe.strip().on);
    EXPECT_EQ (probe.knob ("mod").getAlpha(), 1.0f);

    processor->workspace.pro = false;
    editor->tick();
    EXPECT_FALSE (probe.proSwitch().on);
    EXPECT_NEAR (probe.knob ("mod").getAlpha(), 0.45f, 0.01f);

    // The knob's value text follows a host change.
    setReal (processor->apvts.getParameter ("mix"), 80.0f);
    editor->tick();
    EXPECT_EQ (probe.knob ("mix").view().shownText, "80 %");
}

TEST_F (Face, LoadFiguresRepaintOnlyWhenTheirTextChanges)
{
    const SolvaneEditor::LoadShown shown { 0, 0.0, 12.34f };
    struct Case
    {
        int latency;
        float load;
        bool changed;
    };
    for (const auto& c : { Case { 0, 12.31f, false }, Case { 0, 12.36f, true }, Case { 64, 12.34f, true }, Case { 0, 12.34f, false } })
        EXPECT_EQ (SolvaneEditor::loadChanged (shown, c.latency, c.load), c.changed) << c.latency << " " << c.load;
    EXPECT_TRUE (SolvaneEditor::loadChanged ({}, 0, 0.0f)); // nothing shown yet
}

TEST_F (Face, StatusCornerInTheHeader)
{
    auto editor = open();
    EditorProbe probe { *editor };
    auto& stamp = probe.stamp();
    EXPECT_EQ (stamp.getParentComponent(), &probe.header());
    EXPECT_TRUE (stamp.isVisible());
    EXPECT_EQ (stamp.shortText, "v0.1.4");
    EXPECT_EQ (stamp.longText, juce::String (juce::CharPointer_UTF8 ("v0.1.4 \xc2\xb7 ")) + processor->pluginFormat());
    EXPECT_EQ (stamp.tracking, 0.06f);
    // The text's width to the nearest pixel, its 2 px margin and the slot's 13 px, less the
    // cell's 4 px of insets.
    EXPECT_LE (std::abs ((float) (stamp.getWidth() + 4 - 13 - 2) - stamp.textWidth (stamp.shortText)), 0.5f);
    EXPECT_GT (stamp.getX(), 1000);

    // The tick feeds the badge.
    processor->loadMeter.prepare (48000.0, 512);
    processor->loadMeter.mean[(std::size_t) processor->loadMeter.stageCount] = 37.34f;
    editor->tick();
    EXPECT_FLOAT_EQ (probe.perf().load, 37.34f);
    EXPECT_EQ (probe.perf().latencySamples, processor->getLatencySamples());
    EXPECT_EQ (probe.perf().text(), "0 smp  37.3%");
    EXPECT_EQ (probe.perf().getParentComponent()->getParentComponent(), &probe.header());

    // The SOLVANE_OPEN words: the load panel in a call-out box over the face, the about panel
    // over the whole face, as the badge's and the stamp's clicks do.
    probe.run (ui::startvars::OpenWord::kLoad);
    pump (50);
    juce::CallOutBox* box = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* b = dynamic_cast<juce::CallOutBox*> (child))
            box = b;
    ASSERT_NE (box, nullptr);
    auto* panel = dynamic_cast<tarnwick::appkit::LoadPanel*> (box->getChildComponent (0));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 340);
    EXPECT_EQ (panel->getHeight(), 240);
    box->dismiss();
    pump (50);

    probe.run (ui::startvars::OpenWord::kAbout);
    auto& overlay = probe.badge().overlay;
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), editor.get());
    EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (overlay->panel->getWidth(), juce::jmax (overlay->panel->tableWidth, 512) + 48); // 560 unless this build's stamps are wide
    EXPECT_EQ (overlay->panel->getHeight(), 400);
    stamp.onClick(); // the stamp's click gives the same page
    EXPECT_EQ (overlay->panel->getHeight(), 400);
    EXPECT_FALSE (probe.badge().isVisible());
}

TEST_F (Face, AuditionButtonsStayHidden)
{
    {
        auto editor = open();
        EditorProbe probe { *editor };
        for (auto* b : { &probe.loopButton(), &probe.playButton() })
        {
            EXPECT_FALSE (b->isVisible());
            EXPECT_EQ (b->getHeight(), 0);
            EXPECT_GE (b->getY(), editor->canvasComponent().getHeight());
        }
        EXPECT_EQ (probe.loopButton().getTooltip(), "A guitar loop in place of the input");
        probe.playButton().triggerClick(); // no loop files: nothing to play
        pump (20);
        EXPECT_FALSE (processor->loop.playing.load());
        EXPECT_EQ (probe.playButton().getButtonText(), "Play");
    }

    // With a loop file in a sample folder, Play loads the first one and starts, and stops again.
    const auto folder = juce::File (homeFolder()).getChildFile ("samples/Solvane");
    folder.createDirectory();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("pluck.wav")), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone (1, 480);
        for (int i = 0; i < 480; ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.1f * (float) i));
        writer->writeFromAudioSampleBuffer (tone, 0, 480);
    }
    SolvaneProcessor withLoop;
    SolvaneEditor editor (withLoop);
    EditorProbe probe { editor };
    probe.playButton().triggerClick();
    pump (20);
    EXPECT_TRUE (withLoop.loop.playing.load());
    EXPECT_EQ (withLoop.loop.name, "pluck");
    EXPECT_EQ (probe.playButton().getButtonText(), "Stop");
    EXPECT_TRUE (probe.playButton().getToggleState());
    probe.playButton().triggerClick();
    pump (20);
    EXPECT_FALSE (withLoop.loop.playing.load());
    EXPECT_EQ (withLoop.loop.position, 0.0);
    EXPECT_EQ (probe.playButton().getButtonText(), "Play");
    folder.getParentDirectory().deleteRecursively();
}

TEST_F (Face, CompareActionsWaitForTheGesture)
{
    auto editor = open();
    EditorProbe probe { *editor };
    auto& knob = probe.knob ("amount");
    auto& history = processor->workspace.history;
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    knob.mouseDown (mouseAt (knob, centre, centre));
    EXPECT_EQ (processor->workspace.gestureDepth, 1);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (history.active, 0) << "a register switch during a drag";

    // A press whose release was lost does not open a second gesture.
    knob.mouseDown (mouseAt (knob, centre, centre));
    EXPECT_EQ (processor->workspace.gestureDepth, 1);
    knob.mouseUp (mouseAt (knob, centre, centre));
    EXPECT_EQ (processor->workspace.gestureDepth, 0);

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (history.active, 1);
}

TEST_F (Face, ClosingTheEditorMidDragClosesItsGesture)
{
    {
        auto editor = open();
        EditorProbe probe { *editor };
        auto& knob = probe.knob ("decay");
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (mouseAt (knob, centre, centre));
        knob.mouseDrag (mouseAt (knob, centre.translated (0, -20), centre));
        ASSERT_EQ (processor->workspace.gestureDepth, 1);
    }
    EXPECT_EQ (processor->workspace.gestureDepth, 0);
    EXPECT_EQ (processor->workspace.history.openGestures(), 0);
    auto editor = open();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('3')));
    EXPECT_EQ (processor->workspace.history.active, 2);
}

TEST_F (Face, Keys)
{
    auto editor = open();
    auto& ws = processor->workspace;
    ws.loadFactory (1);
    const auto loaded = ws.currentPreset();
    ASSERT_FALSE (ws.history.activeTrack().undo.empty());

    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redo ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    struct Case
    {
        juce::KeyPress key;
        bool used;
        juce::String preset; // after the key; empty: not looked at
        int active;
    };
    const Case cases[] {
        { undo, true, "Default", 0 },
        { redo, true, loaded, 0 },
        { juce::KeyPress ('3'), true, {}, 2 },
        { juce::KeyPress ('1'), true, {}, 0 },
        { juce::KeyPress ('5'), false, {}, 0 },
        { juce::KeyPress ('2', juce::ModifierKeys::shiftModifier, 0), false, {}, 0 },
        { juce::KeyPress (juce::KeyPress::escapeKey), false, {}, 0 }, // not full screen, no window
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (editor->keyPressed (c.key), c.used) << c.key.getTextDescription();
        if (c.preset.isNotEmpty())
        {
            EXPECT_EQ (ws.currentPreset(), c.preset) << c.key.getTextDescription();
        }
        EXPECT_EQ (ws.history.active, c.active) << c.key.getTextDescription();
    }

    // While a knob is held, undo changes nothing.
    ++ws.gestureDepth;
    editor->keyPressed (undo);
    EXPECT_EQ (ws.currentPreset(), loaded);
    --ws.gestureDepth;
}

// The Setup menu's sky section from GL.settings (the guard's file in the product's folder).
TEST_F (Face, SetupMenuSkySection)
{
    const auto glFile = Settings::location().getSiblingFile ("GL.settings");
    const struct
    {
        const char* mode;
        bool fellBack;
        bool forced;                         // SOLVANE_SKY=pictures
        std::array<bool, 3> ticked, enabled; // auto, live, pictures
        bool notice;
    } cases[] = {
        { "auto", false, false, { true, false, false }, { true, true, true }, false },
        { "live", true, false, { false, true, false }, { true, true, true }, false }, // attached: no notice
        { "auto", true, false, { true, false, false }, { true, true, true }, true },
        { "off", true, false, { false, false, true }, { true, true, true }, false },
        { "live", true, true, { false, false, true }, { false, false, false }, false },
    };
    for (const auto& c : cases)
    {
        glFile.deleteFile();
        {
            juce::PropertiesFile::Options o;
            o.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile file (glFile, o);
            file.setValue ("mode", c.mode);
            if (c.fellBack)
            {
                file.setValue ("fallback", "a software renderer: llvmpipe");
                file.setValue ("fallbackVersion", SOLVANE_VERSION); // this build's: the fall-back holds
            }
            file.save();
        }
        std::optional<ScopedEnvironment> forced;
        if (c.forced)
            forced.emplace ("SOLVANE_SKY", "Pictures");
        auto editor = open();
        const auto items = itemsOf (editor->setupMenu());
        const int ids[] = { 16, 14, 15 };
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE (find (items, ids[i]), nullptr);
            EXPECT_EQ (find (items, ids[i])->ticked, c.ticked[(size_t) i]) << c.mode << " " << ids[i];
            EXPECT_EQ (find (items, ids[i])->enabled, c.enabled[(size_t) i]) << c.mode << " " << ids[i];
        }
        EXPECT_EQ (find (items, 15)->text, c.forced ? "Sky: pictures (no GL), forced by SOLVANE_SKY" : "Sky: pictures (no GL)");
        EXPECT_EQ (find (items, 17) != nullptr, c.notice) << c.mode;
        if (c.notice && find (items, -2) != nullptr)
        {
            EXPECT_EQ (find (items, -2)->text, "GL fell back on this machine: a software renderer: llvmpipe");
        }
    }
    glFile.deleteFile();
}

TEST_F (Face, SetupMenuFollowsTheWorkspace)
{
    auto editor = open();
    auto& ws = processor->workspace;
    struct Case
    {
        bool voiceB, bloom, duck;
    };
    for (const auto& c : { Case { false, true, true }, Case { true, false, true }, Case { true, true, false } })
    {
        ws.showVoiceB = c.voiceB;
        ws.showBloom = c.bloom;
        ws.showDuck = c.duck;
        const auto items = itemsOf (editor->setupMenu());
        EXPECT_EQ (find (items, 11)->ticked, c.voiceB);
        EXPECT_EQ (find (items, 12)->ticked, c.bloom);
        EXPECT_EQ (find (items, 13)->ticked, c.duck);
    }

    const auto items = itemsOf (editor->setupMenu());
    std::vector<juce::String> texts;
    for (const auto& i : items)
        texts.push_back (i.text);
    // The engine's stamp is this build's commit, as in the about panel's engine row.
    const auto commit = about::buildCommit();
    const std::vector<juce::String> expected {
        "Setup (this instance, kept with the session)",
        "Show VOICE B (off: no voice B in the sound)",
        "Show BLOOM (off: the loop's delay as before)",
        "Show DUCK (off: no ducking)",
        "Sky (this machine)",
        "Sky: auto (live where GL works)",
        "Sky: live (GL)",
        "Sky: pictures (no GL)",
        "Window size",
        "75 %",
        "100 %",
        "125 %",
        "150 %",
        "200 %",
        commit.isEmpty() ? juce::String ("Solvane v0.1.4")
                         : juce::String::fromUTF8 ("Solvane v0.1.4  \xc2\xb7  space-core ") + commit,
    };
    EXPECT_EQ (texts, expected);
    EXPECT_TRUE (find (items, 41)->ticked); // 100 % at 1360 x 765
    EXPECT_FALSE (find (items, 40)->ticked);
    EXPECT_FALSE (find (items, -1)->enabled);

    // Unticking "Show DUCK" hides the knob, raises the revision and takes the duck out of the sound.
    setReal (processor->apvts.getParameter ("duck"), 50.0f);
    ws.pro = true;
    ws.showDuck = true;
    editor->pull();
    const int revision = ws.revision.load();
    editor->setupChosen (13);
    EXPECT_FALSE (ws.showDuck.load());
    EXPECT_EQ (ws.revision.load(), revision + 1);
    EXPECT_FALSE (EditorProbe { *editor }.knob ("duck").isVisible());
    EXPECT_EQ (processor->chainParams().duck, 0.0f);
}

TEST_F (Face, ProSwitchFlipsTheFlag)
{
    auto editor = open();
    EditorProbe probe { *editor };
    auto& ws = processor->workspace;
    const int revision = ws.revision.load();
    probe.proSwitch().onClick();
    EXPECT_TRUE (ws.pro.load());
    EXPECT_TRUE (probe.proSwitch().on);
    EXPECT_EQ (ws.revision.load(), revision + 1);
    probe.proSwitch().onClick();
    EXPECT_FALSE (ws.pro.load());

    // The strip folds the panel open over 180 ms and back.
    probe.strip().onClick();
    EXPECT_TRUE (editor->proOpen);
    EXPECT_TRUE (probe.strip().open);
    editor->foldStart -= 200.0;
    editor->tick();
    EXPECT_EQ (editor->fold, 1.0f);
    EXPECT_EQ (editor->foldPx, 100);
}

TEST_F (Face, PowerButtonTogglesBypassWithoutAGesture)
{
    auto editor = open();
    EditorProbe probe { *editor };
    Recorder recorder (*processor->bypass);
    probe.power().onClick();
    EXPECT_TRUE (probe.power().on);
    EXPECT_TRUE (processor->bypass->get());
    EXPECT_EQ (recorder.log, (std::vector<std::string> { "begin", "value", "end" }));
    EXPECT_EQ (processor->workspace.gestureDepth, 0);
    probe.power().onClick();
    EXPECT_FALSE (probe.power().on);
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
TEST_F (Face, MenusAndPresetListFromTheWorkspace)
{
    auto editor = open();
    auto& ws = processor->workspace;

    std::vector<std::pair<int, juce::String>> copies;
    for (const auto& i : itemsOf (editor->registerMenu (1)))
        copies.emplace_back (i.id, i.text);
    EXPECT_EQ (copies, (std::vector<std::pair<int, juce::String>> { { 0, "Register B" }, { 1, "Copy to A" }, { 3, "Copy to C" }, { 4, "Copy to D" } }));

    struct Case
    {
        int factory; // loaded before; -1: none
        int kind, index, ticked;
    };
    for (const auto& c : { Case { 0, 1, -1, 1 }, Case { 2, 2, 1, 3 } })
    {
        ws.loadFactory (c.factory);
        const auto in = editor->presetInput();
        EXPECT_EQ (in.sections, std::vector<std::string> { "Solvane" });
        ASSERT_EQ (in.factory.size(), 3u);
        EXPECT_EQ (in.factory[0].second, "Octave cloud");
        EXPECT_EQ (in.factory[2].second, "Under the cloud");
        EXPECT_EQ (in.defaultName, "Default");
        EXPECT_EQ (in.kind, c.kind);
        EXPECT_EQ (in.index, c.index);
        EXPECT_FALSE (in.modified);
        int ticked = 0;
        for (const auto& i : itemsOf (editor->presetMenu()))
            if (i.ticked)
                ticked = i.id;
        EXPECT_EQ (ticked, c.ticked);
    }

    // After a preset load the tick shows an undo arrow labelled with the preset.
    editor->tick();
    const auto model = editor->compareModel();
    EXPECT_TRUE (model.canUndo);
    EXPECT_EQ (model.undoLabel, "Preset " + Workspace::factoryName (2));
    EXPECT_EQ (model.active, 0);
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
// A wheel step on a knob is one step of the active register's history, which Ctrl+Z undoes.
TEST_F (Face, WheelStepsUndoOneByOne)
{
    {
        juce::MemoryBlock state;
        SolvaneProcessor other;
        other.getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        pump (100);
    }
    auto editor = open();
    EditorProbe probe { *editor };
    auto& knob = probe.knob ("amount");
    auto* amount = processor->apvts.getParameter ("amount");
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('2')));
    std::vector<float> values { amount->getValue() };
    for (int i = 0; i < 3; ++i)
    {
        knob.mouseWheelMove (mouseAt (knob, centre, centre), wheel (0.2f));
        values.push_back (amount->getValue());
        pump (40);
    }
    ASSERT_GT (values.back(), values.front());
    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    for (int i = 3; i > 0; --i)
    {
        EXPECT_TRUE (editor->keyPressed (undo));
        EXPECT_FLOAT_EQ (amount->getValue(), values[(size_t) i - 1]) << i;
        pump (500); // the history's settle ticks record nothing new
        EXPECT_FLOAT_EQ (amount->getValue(), values[(size_t) i - 1]) << i;
    }
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
// Standard error into a file while it lives.
struct CapturedStderr
{
    juce::File file = juce::File::createTempFile ("stderr");
    int saved = dup (2);
    CapturedStderr()
    {
        std::fflush (stderr);
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2 (fd, 2);
        ::close (fd);
    }
    ~CapturedStderr()
    {
        restore();
        file.deleteFile();
    }
    void restore()
    {
        std::fflush (stderr);
        if (saved >= 0)
            dup2 (saved, 2), ::close (saved), saved = -1;
    }
    juce::StringArray lines()
    {
        restore();
        juce::StringArray l;
        l.addLines (file.loadFileAsString());
        l.removeEmptyStrings();
        return l;
    }
};

// With SOLVANE_SKY_LOG set, one line on every 30th tick; without, none.
TEST_F (Face, SkyLogLineEveryThirtyTicks)
{
    // A GL folder of its own: a fall-back that an earlier test's sky recorded would show the
    // pictures instead.
    const juce::TemporaryFile glDir;
    ASSERT_TRUE (glDir.getFile().createDirectory());
    const ScopedEnvironment ownGl ("TARNWICK_GL_DIR", glDir.getFile().getFullPathName().toRawUTF8());
    for (const bool asked : { true, false })
    {
        std::optional<ScopedEnvironment> log;
        if (asked)
            log.emplace ("SOLVANE_SKY_LOG", "1");
        auto editor = open();
        CapturedStderr err;
        for (int i = 1; i <= 29; ++i)
            editor->tick();
        const int before = err.lines().size();
        CapturedStderr more;
        for (int i = 30; i <= 60; ++i)
            editor->tick();
        const auto lines = more.lines();
        EXPECT_EQ (before, 0);
        if (asked)
        {
            ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
            // Without a display the live sky's context fails at once; the pictures come on the
            // guard's next watchdog tick, which these ticks by hand do not reach.
            EXPECT_EQ (lines[0], "sky: frames 0, gpu -1.00 ms, scale 1.0, STILL: ; editor 1360x765, canvas 1360 wide, full screen 0");
        }
        else
        {
            EXPECT_TRUE (lines.isEmpty());
        }
    }
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
// The compare cell's actions: nothing while a knob is held, a copy only between registers that
// exist, and the cell shown the history's state after each.
TEST_F (Face, CompareCellActions)
{
    auto editor = open();
    EditorProbe probe { *editor };
    auto& cell = probe.header().compareCell;
    auto& ws = processor->workspace;
    auto& history = ws.history;

    ++ws.gestureDepth; // a knob is held
    cell.actions.select (1);
    EXPECT_EQ (history.active, 0);
    --ws.gestureDepth;
    cell.actions.select (1);
    EXPECT_EQ (history.active, 1);
    EXPECT_EQ (cell.shown.active, 1);

    auto* mix = processor->apvts.getParameter ("mix");
    cell.actions.select (3);
    setReal (mix, 20.0f); // register D: mix 20
    cell.actions.select (1);
    setReal (mix, 70.0f); // register B: mix 70
    struct Case
    {
        int from, to;
        bool copied; // register D holds B's mix afterwards
    };
    for (const auto& c : { Case { 1, 7, false }, Case { -3, 3, false }, Case { 1, 3, true } })
    {
        cell.actions.copy (c.from, c.to);
        cell.actions.select (3);
        EXPECT_EQ (std::abs (mix->convertFrom0to1 (mix->getValue()) - 70.0f) < 0.01f, c.copied) << c.from << " to " << c.to;
        cell.actions.select (1);
    }
    // A drop described with a register the cell does not have is refused before any copy.
    EXPECT_EQ (tarnwick::appkit::chrome::RegisterButton::draggedRegister (juce::var ("tarnwick.appkit.chrome/register:9"), 4), -1);
}
} // namespace
} // namespace solvane::tests
