// The header's contents and the actions through which it drives the workspace and the
// compare history: the compare cell, the preset cell and their menus, the power button, the
// gear and the full-screen glyphs.
#include "editor/SolvaneEditor.h"

#include "editor/AboutConfig.h"

#include "editor/Theme.h"

namespace solvane
{
namespace chrome = tarnwick::appkit::chrome;
namespace presetmenu = tarnwick::appkit::presetmenu;

namespace
{
// The factor above one raises the dim text colour's alpha; JUCE caps the product at full opacity,
// so a colour that is already opaque comes back unchanged.
juce::Colour glyphIdle() { return theme::textDim.withMultipliedAlpha (1.2195122f); }

// Registers are counted from zero: 0 reads "A" and 2 reads "C".
juce::String letter (int reg) { return juce::String::charToString ((juce::juce_wchar) ('A' + reg)); }
} // namespace

// The handlers installed here capture the bare editor pointer, so none of them may be called once
// the editor is gone.
void SolvaneEditor::wireChrome()
{
    auto& mark = header.brandMark;
    mark.setTitle ("Solvane");
    // An empty name has no ink width, and the test keeps the division below from running on zero.
    if (mark.nameInk.width > 0.0f)
    {
        const float ratio = mark.brandInk.width / mark.nameInk.width;
        // Only a wide brand line lifts the limit: ink widths of 90 over 50 give 1.8, which is
        // taken, while 75 over 50 gives 1.5 and leaves nameScaleMax as it was.
        if (ratio > 1.6f && ratio != mark.nameScaleMax)
        {
            mark.nameScaleMax = ratio;
            mark.repaint();
        }
    }
    // Called directly, because the header's own bounds have not changed and JUCE would not lay it
    // out again by itself.
    header.resized();

    auto& look = header.menuLook;
    look.setColour (juce::PopupMenu::backgroundColourId, theme::panelHi);
    look.setColour (juce::PopupMenu::textColourId, theme::text);
    look.setColour (juce::PopupMenu::headerTextColourId, theme::textDim);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, theme::violet.withAlpha (0.35f));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    // Compare actions wait while a knob is held; the cell is brought up to date either way.
    chrome::CompareActions compare;
    compare.select = [this] (int reg)
    { selectRegister (reg); };
    compare.copy = [this] (int from, int to)
    {
        // Both indices are checked before the copy, and a refused copy still ends in
        // pushCompareModel, so the cell shows what the history really holds.
        auto& history = workspace->history;
        if (! gestureOpen() && history.isRegister (from) && history.isRegister (to))
            history.copyRegister (from, to);
        pushCompareModel();
    };
    compare.undo = [this]
    {
        if (! gestureOpen())
            workspace->history.undo();
        pushCompareModel();
    };
    compare.redo = [this]
    {
        if (! gestureOpen())
            workspace->history.redo();
        pushCompareModel();
    };
    compare.menu = [this] (int reg)
    { showRegisterMenu (reg); };
    header.compareCell.actions = std::move (compare);

    chrome::PresetSlotActions presets;
    presets.open = [this] (juce::Component& at)
    { showPresetMenu (at); };
    presets.choose = [this] (const presetmenu::Step& step)
    { choosePreset (step); };
    header.setPresetActions (std::move (presets));

    gear.onClick = [this]
    { showSetup(); };
    gear.setTooltip ("Setup: what the face shows, the window's size");
    power.onClick = [this]
    { togglePower(); };
    power.setTooltip ("Bypass (the cloud keeps ringing underneath)");

    stamp.onClick = [this]
    { showAbout(); };
    stamp.setFace (header.theme.face, 0.06f);
    stamp.setColours (header.theme.textDim, header.theme.text, header.theme.accent2);
    header.setSlot (1, &stamp, stampSlotWidth (stamp.textWidth (stamp.shortText), stamp.updateShown));

    perf.setTooltip ("DSP load: click for the stages, the worst block and the last 12 seconds");
    perf.onClick = [this]
    { showLoadPanel(); };

    // Has to run before slot 2 is sized: wireInputLabel sets loadRun.input, and loadSlotWidth
    // picks the wider run only when that pointer is set.
    if (inStandalone())
        wireInputLabel();
    header.setSlot (2, &loadRun, loadSlotWidth());
    header.setSlot (4, &gear, 30);

    if (inStandalone())
    {
        for (auto* glyph : { &enterGlyph, &leaveGlyph })
        {
            glyph->iconColour = glyphIdle();
            // A button reports every change of state, so the colour is compared first and the
            // glyph repaints only when it really differs. A glyph that is pressed counts as idle,
            // not as hovered.
            glyph->onStateChange = [glyph]
            {
                const bool over = glyph->isOver() && ! glyph->isDown();
                const auto colour = over ? theme::text : glyphIdle();
                if (glyph->iconColour != colour)
                {
                    glyph->iconColour = colour;
                    glyph->repaint();
                }
            };
        }
        enterGlyph.onClick = [this]
        { enterFullScreen(); };
        leaveGlyph.onClick = [this]
        { leaveFullScreen(); };
        enterGlyph.setTooltip ("Full screen");
        leaveGlyph.setTooltip ("Leave full screen (Esc)");
        header.setSlot (3, &enterGlyph, 30);
    }
}

// The update mark widens the slot by 13 pixels. A text 40 wide gives 40 + 2 + 13 = 55 without it
// and 40 + 15 + 13 = 68 with it. A negative sum is held at zero.
int SolvaneEditor::stampSlotWidth (float textWidth, bool updateShown)
{
    return juce::jmax (0, ui::winsize::nearestEven ((double) textWidth) + (updateShown ? 15 : 2) + 13);
}

void SolvaneEditor::showLoadPanel()
{
    auto panel = std::make_unique<tarnwick::appkit::LoadPanel> (processor.loadMeter, about::loadPanelConfig());
    // The call-out box takes ownership of the panel and deletes itself when dismissed, so the
    // reference is good for setting it up here but must not be kept. The load button's bounds are
    // converted to the editor's coordinates because the editor is passed as the box's parent.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), getLocalArea (&perf, perf.getLocalBounds()), this);
    box.setLookAndFeel (&perf.getLookAndFeel());
}

void SolvaneEditor::showAbout()
{
    badge.showAbout (this);
}

void SolvaneEditor::togglePower()
{
    juce::RangedAudioParameter* p = processor.bypass;
    if (p == nullptr)
        return;
    // The parameter is read in its normalised range, where 0.5 and above counts as bypassed; the
    // new value is converted back to that range before it is sent. The write sits between begin
    // and end so that it forms one complete gesture.
    const bool was = p->getValue() >= 0.5f;
    powerHandle.begin();
    p->setValueNotifyingHost (p->convertTo0to1 (was ? 0.0f : 1.0f));
    powerHandle.end();
    // Read back instead of assumed, so the button follows the value the parameter really took.
    // power.on mirrors the bypass parameter: it is true while bypassed.
    const bool now = p->getValue() >= 0.5f;
    if (now != power.on)
    {
        power.on = now;
        power.repaint();
    }
}

// Outside the standalone, slot 3 is left alone and only the layout runs.
void SolvaneEditor::showFullScreenSlot (bool fullScreen)
{
    if (inStandalone())
        header.setSlot (3, fullScreen ? &leaveGlyph : &enterGlyph, 30);
    header.resized();
}

juce::Rectangle<int> SolvaneEditor::blisterArea() const
{
    // A component's bounds are relative to its parent, so the header's position is added to move
    // the rectangle one level up.
    return header.blister.getBounds() + header.getPosition();
}

//==============================================================================
int SolvaneEditor::registerCount() const
{
    return header.compareCell.registers;
}

// While a gesture is open the switch is dropped, not queued; the model is pushed either way, so
// the cell falls back to the register that is still active.
void SolvaneEditor::selectRegister (int reg)
{
    if (! gestureOpen())
        workspace->history.switchTo (reg);
    pushCompareModel();
}

// Builds a fresh snapshot of the history for the compare cell. In perRegister mode each register
// has its own track; otherwise they all share the first one, so the list of tracks must not be
// empty and hasContent is the same for every register filled in.
chrome::CompareModel SolvaneEditor::compareModel() const
{
    const auto& history = workspace->history;
    chrome::CompareModel m;
    m.active = history.active;
    const bool perRegister = history.mode == tarnwick::appkit::CompareHistory::Mode::perRegister;
    const int registers = history.config.registers;
    // Stops at eight entries even if the history is configured with more registers; with three,
    // only entries 0 to 2 are written.
    for (int i = 0; i < std::min (registers, 8); ++i)
        m.hasContent[i] = ! history.tracks[(size_t) (perRegister ? i : 0)].undo.empty();
    const auto& track = perRegister ? history.activeTrack() : history.tracks.front();
    m.canUndo = ! track.undo.empty();
    m.canRedo = ! track.redo.empty();
    // The last entry of a stack is the next one to be undone or redone. The label is read only
    // when the stack holds something, since back() on an empty one is undefined.
    m.undoLabel = m.canUndo ? track.undo.back().label : juce::String();
    m.redoLabel = m.canRedo ? track.redo.back().label : juce::String();
    return m;
}

void SolvaneEditor::pushCompareModel()
{
    header.compareCell.setModel (compareModel());
}

presetmenu::Input SolvaneEditor::presetInput() const
{
    presetmenu::Input in;
    in.sections = { "Solvane" };
    // Factory preset 0 is the default and goes into defaultName instead, so this list starts at
    // preset 1 and its positions are one lower than the factory numbers.
    for (int i = 1; i < Workspace::numFactory(); ++i)
        in.factory.emplace_back (0, Workspace::factoryName (i).toStdString());
    const int current = workspace->currentFactory();
    // Kind 1 is the default, 2 a listed factory preset and 0 anything with a negative number.
    // Factory preset 3 becomes kind 2 with index 2, and a current preset outside the list gets
    // index -1.
    in.kind = current == 0 ? 1 : current > 0 ? 2
                                             : 0;
    in.index = current > 0 ? current - 1 : -1;
    in.currentName = workspace->currentPreset().toStdString();
    in.modified = workspace->presetModified();
    in.defaultName = Workspace::factoryName (0).toStdString();
    return in;
}

void SolvaneEditor::choosePreset (const presetmenu::Step& step)
{
    if (gestureOpen())
        return;
    // Undoes the shift made in presetInput: a step of kind 2 with index 2 loads factory preset 3.
    // Other kinds load nothing, but the face is still pulled.
    if (step.kind == 1)
        workspace->loadFactory (0);
    else if (step.kind == 2 && step.index >= 0)
        workspace->loadFactory (step.index + 1);
    pull();
}

void SolvaneEditor::pullChrome()
{
    // The number is read before the model is built, so a change that lands in between leaves a
    // difference for the next call to find.
    const int revision = workspace->revision.load();
    if (revision != revisionSeen)
    {
        revisionSeen = revision;
        pushCompareModel();
    }

    const bool modified = workspace->presetModified();
    const auto name = workspace->currentPreset();
    // Both values are compared with the last ones shown, so the preset list is rebuilt only on a
    // change; the header is laid out again only when the cell returns true.
    if (modified != presetModifiedSeen || name != presetSeen)
    {
        presetModifiedSeen = modified;
        presetSeen = name;
        if (header.presetCell.setPresets (presetInput()))
            header.resized();
    }
}

tarnwick::appkit::chrome::MenuLook& SolvaneEditor::menuLook()
{
    return header.menuLook;
}

//==============================================================================
juce::PopupMenu SolvaneEditor::presetMenu()
{
    juce::PopupMenu m;
    m.setLookAndFeel (&menuLook());
    m.addSectionHeader ("Factory");
    const int current = workspace->currentFactory();
    // Item ids are one above the factory number because a popup menu reports 0 when dismissed.
    // With factory preset 2 current, item 3 is ticked; with -1, no item matches.
    for (int i = 1; i <= Workspace::numFactory(); ++i)
        m.addItem (i, Workspace::factoryName (i - 1), true, i == current + 1);
    return m;
}

juce::PopupMenu SolvaneEditor::registerMenu (int reg)
{
    juce::PopupMenu m;
    m.setLookAndFeel (&menuLook());
    m.addSectionHeader ("Register " + letter (reg));
    // The register itself is left out, but the ids still follow the register numbers: with three
    // registers and reg 1, the items are 1 for A and 3 for C.
    for (int i = 0; i < workspace->history.config.registers; ++i)
        if (i != reg)
            m.addItem (i + 1, "Copy to " + letter (i));
    return m;
}

void SolvaneEditor::showPresetMenu (juce::Component& at)
{
    // The menu answers later, when the editor may already be closed, hence the safe pointer in the
    // handler.
    presetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&at),
                                [safe = juce::Component::SafePointer<SolvaneEditor> (this)] (int id)
                                {
                                    if (safe != nullptr && id > 0)
                                    {
                                        safe->workspace->loadFactory (id - 1);
                                        safe->pull();
                                    } });
}

void SolvaneEditor::showRegisterMenu (int reg)
{
    juce::Component* target = header.compareCell.registerButton (reg);
    // Without a button for this register, the menu hangs from the whole cell.
    if (target == nullptr)
        target = &header.compareCell;
    registerMenu (reg).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                      [safe = juce::Component::SafePointer<SolvaneEditor> (this), reg] (int id)
                                      {
                                          if (safe == nullptr || id == 0)
                                              return;
                                          // The gesture is checked when the answer arrives, since
                                          // a knob may have been grabbed while the menu was open.
                                          if (! safe->gestureOpen())
                                              safe->workspace->history.copyRegister (reg, id - 1);
                                          safe->pushCompareModel();
                                      });
}
} // namespace solvane
