// The editor's menus, keys, tooltips, the knobs' colours and words, and the PRO switch.
#include "editor/SolvaneEditor.h"

#include "editor/AboutConfig.h"
#include "editor/Theme.h"

namespace solvane
{
namespace ws = ui::winsize;

namespace
{
// The three show ids must stay consecutive and in this order, because setupChosen turns them into
// an array index by subtraction. Window sizes count up from kSizeFirst, so no other id may be
// placed in the range they cover. The negative ids belong to disabled rows.
enum SetupId
{
    kShowVoiceB = 11,
    kShowBloom = 12,
    kShowDuck = 13,
    kSkyLive = 14,
    kSkyPictures = 15,
    kSkyAuto = 16,
    kSkyRetry = 17,
    kSizeFirst = 40,
    kVersionLine = -1,
    kSkyNote = -2
};

const juce::String kVersion ("v" SOLVANE_VERSION);

// The interval's words on the large knob.
juce::String intervalWords (int semitones)
{
    switch (semitones)
    {
        case 5: return "fourth up";
        case 7: return "fifth up";
        case 12: return "octave up";
        case 19: return "octave + fifth";
        case 24: return "two octaves";
        case -12: return "octave down";
        default: return {};
    }
}

template<typename Handler>
std::function<void (int)> answer (SolvaneEditor* editor, Handler handler)
{
    // Wraps a menu handler so that it runs only for a real choice and only while the editor still
    // exists. The handler is copied into the returned function, so whatever it captures must stay
    // valid until the menu closes.
    return [safe = juce::Component::SafePointer<SolvaneEditor> (editor), handler] (int id)
    {
        if (safe != nullptr && id != 0)
            handler (*safe, id);
    };
}
} // namespace

void SolvaneEditor::installKnobFunctions()
{
    // These are functions and not fixed values, so a knob asking for its colour or words gets them
    // for the interval set at that moment.
    interval.ink = [this]
    { return theme::intervalInk ((int) processor.chainParams().interval); };
    interval.valueWords = [this]
    { return intervalWords ((int) processor.chainParams().interval); };
    voiceB.ink = [this]
    {
        int index = 0;
        // Without a parameter the index stays 0. Otherwise the normalised value is converted to
        // the parameter's own range, rounded and held between 0 and 5, so a value of 3.0 picks
        // entry 3 and the table needs at least six entries.
        if (auto* p = voiceB.parameter())
            index = juce::jlimit (0, 5, ws::nearestEven (p->convertFrom0to1 (p->getValue())));
        return theme::intervalInk (params::kIntervalsB[(size_t) index]);
    };
}

void SolvaneEditor::installTooltips()
{
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] {
        { &interval, "INTERVAL: the step every pass of the loop climbs (voice A)" },
        { &amount, "AMOUNT: how much of the shifted cloud goes back into the hall" },
        { &decay, "DECAY: how long the hall rings (mid T30, seconds)" },
        { &tone, "TONE: the hall's brightness" },
        { &mix, "MIX: dry and wet, the louder of the two at full level" },
        { &freeze, "FREEZE: the cloud stands; new notes play on top without entering it" },
        { &voiceB, "VOICE B: the input shifted once by its own interval, into the hall" },
        { &bLevel, "B LEVEL: voice B's level" },
        { &predelay, "PRE-DELAY: the input's delay before the hall" },
        { &bloom, "BLOOM: an extra delay in the loop: the cloud climbs slower" },
        { &duck, "DUCK: the wet dips while you play" },
        { &proStrip, "PRO MODE: the second row's panel (a click opens or folds it); the lamp shows whether PRO is on" },
        { &proSwitch, "PRO on/off (off: the second row plays as the Default preset, its knobs keep their values)" },
        { &loopButton, "A guitar loop in place of the input" },
    };
    for (const auto& [client, text] : tips)
        client->setTooltip (text);
}

void SolvaneEditor::switchPro()
{
    const bool was = workspace->pro.load();
    // exchange returns the value it replaced, so the revision moves only if this call made the
    // change: going from off to on it returns false and counts, but if PRO was switched on in the
    // meantime it returns true and does not.
    if (workspace->pro.exchange (! was) != ! was)
        ++workspace->revision;
    pull();
}

//==============================================================================
juce::PopupMenu SolvaneEditor::setupMenu()
{
    juce::PopupMenu m;
    m.addSectionHeader ("Setup (this instance, kept with the session)");
    m.addItem (kShowVoiceB, "Show VOICE B (off: no voice B in the sound)", true, workspace->showVoiceB.load());
    m.addItem (kShowBloom, "Show BLOOM (off: the loop's delay as before)", true, workspace->showBloom.load());
    m.addItem (kShowDuck, "Show DUCK (off: no ducking)", true, workspace->showDuck.load());

    if (sky->present())
    {
        m.addSeparator();
        m.addSectionHeader ("Sky (this machine)");
        // A forced sky disables the three mode rows and ticks the pictures row, whatever mode is
        // stored.
        const bool f = sky->forced();
        const auto mode = sky->storedMode();
        m.addItem (kSkyAuto, "Sky: auto (live where GL works)", ! f, mode == SkySlot::Mode::automatic && ! f);
        m.addItem (kSkyLive, "Sky: live (GL)", ! f, mode == SkySlot::Mode::live && ! f);
        m.addItem (kSkyPictures, f ? "Sky: pictures (no GL), forced by SOLVANE_SKY" : "Sky: pictures (no GL)", ! f,
                   f || mode == SkySlot::Mode::off);
        // The reason and the retry are offered only where a live sky could be tried: not when
        // forced, nor when pictures were chosen.
        if (! f && mode != SkySlot::Mode::off && sky->note().isNotEmpty())
        {
            m.addItem (kSkyNote, "GL fell back on this machine: " + sky->note(), false, false);
            m.addItem (kSkyRetry, "Try the live sky again");
        }
    }

    m.addSeparator();
    m.addSectionHeader ("Window size");
    const auto room = screenArea();
    // With no usable screen size every step is offered. Otherwise a step must fit both ways,
    // except the first, which stays enabled so that there is a size to choose even on a tiny
    // screen.
    const bool roomUnknown = room.width < 1 || room.height < 1;
    for (size_t i = 0; i < ws::kSteps.size(); ++i)
    {
        const auto s = ws::kSteps[i];
        const auto size = ws::sizeAt (s);
        const bool enabled = roomUnknown || i == 0 || (room.height >= size.height && room.width >= size.width);
        // The height may be up to two pixels off and still tick the row: for a step 600 high, 598
        // to 602 match.
        const bool ticked = std::abs (getHeight() - size.height) < 3;
        m.addItem (kSizeFirst + (int) i, juce::String (ws::nearest (s * 100.0)) + " %", enabled, ticked);
    }

    m.addSeparator();
    // The engine's stamp is this build's own commit, as in the about panel.
    const auto commit = about::buildCommit();
    m.addItem (kVersionLine,
               "Solvane " + kVersion + (commit.isEmpty() ? juce::String() : juce::String::fromUTF8 ("  \xc2\xb7  space-core ") + commit),
               false, false);
    return m;
}

void SolvaneEditor::setupChosen (int id)
{
    switch (id)
    {
        case kShowVoiceB:
        case kShowBloom:
        case kShowDuck:
        {
            // The id picks the row to flip: kShowBloom is 12, and 12 - 11 gives index 1. All three
            // flags are written back, followed by a single revision step, so the click counts as
            // one change.
            std::array<bool, 3> rows { workspace->showVoiceB.load(), workspace->showBloom.load(), workspace->showDuck.load() };
            rows[(size_t) (id - kShowVoiceB)] = ! rows[(size_t) (id - kShowVoiceB)];
            workspace->showVoiceB.exchange (rows[0]);
            workspace->showBloom.exchange (rows[1]);
            workspace->showDuck.exchange (rows[2]);
            ++workspace->revision;
            pull();
            return;
        }
        case kSkyLive:
        case kSkyPictures:
        case kSkyAuto:
            sky->setMode (id == kSkyLive ? SkySlot::Mode::live : id == kSkyPictures ? SkySlot::Mode::off
                                                                                    : SkySlot::Mode::automatic);
            // The mode is stored before the sky is built, so the build follows the new choice.
            sky->build (sky->forced());
            return;
        case kSkyRetry:
            sky->tryAgain();
            sky->build (sky->forced());
            return;
        default:
            // Size ids map straight to the steps, 42 to step 2. The range is tested first, so an
            // unknown id does nothing.
            if (id >= kSizeFirst && id < kSizeFirst + (int) ws::kSteps.size())
                zoomTo (ws::kSteps[(size_t) (id - kSizeFirst)]);
            return;
    }
}

void SolvaneEditor::showSetup()
{
    setupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&gear),
                               answer (this, [] (SolvaneEditor& e, int id)
                                       { e.setupChosen (id); }));
}

//==============================================================================
bool SolvaneEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape is taken only while there is a full screen to leave; otherwise the key is reported as
    // unused.
    if (key == juce::KeyPress::escapeKey && inStandalone() && isFullScreen())
    {
        leaveFullScreen();
        return true;
    }
    const auto code = key.getKeyCode();
    // Both letter cases are accepted for the key code. JUCE's command modifier is Cmd on macOS and
    // Ctrl elsewhere.
    if (key.getModifiers().isCommandDown() && (code == 'z' || code == 'Z'))
    {
        // While a gesture is open the history is left untouched, but the shortcut is still
        // consumed so that it does not travel on to another handler.
        if (workspace->gestureDepth <= 0)
        {
            if (key.getModifiers().isShiftDown())
                workspace->history.redo();
            else
                workspace->history.undo();
        }
        pushCompareModel();
        return true;
    }
    // Plain digits pick a register, counted from one on the keyboard and from zero in the code:
    // with three registers, '1' to '3' are taken and '2' selects register 1. A digit beyond the
    // count is passed on.
    if (! key.getModifiers().isAnyModifierKeyDown() && code >= '1' && code < '1' + registerCount())
    {
        selectRegister (code - '1');
        pushCompareModel();
        return true;
    }
    return false;
}
} // namespace solvane
