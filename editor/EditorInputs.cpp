// The face's side of the standalone host's input picker: building the picker, the input label
// in the header's load slot, its words on every tick, and the input menu.
#include "editor/InputConfig.h"
#include "editor/InputHost.h"
#include "editor/SolvaneEditor.h"

namespace solvane
{
void SolvaneEditor::startInputs()
{
    // The installed host may have no start function, and then nothing is started.
    auto& host = ui::InputHost::installed();
    if (host.start)
        host.start (ui::inputConfig (menuLook()));
}

juce::String SolvaneEditor::inputWords()
{
    auto& host = ui::InputHost::installed();
    // Missing inputs, a missing words function and empty words all end in the same placeholder, so
    // the label is never blank.
    const auto words = host.hasInputs() && host.words ? host.words() : juce::String();
    return words.isNotEmpty() ? words : juce::String (juce::CharPointer_UTF8 ("IN \xe2\x80\x93"));
}

int SolvaneEditor::loadSlotWidth() const
{
    // The slot grows with the label: a label 60 wide beside a load reading of 80 gives 60 + 58 +
    // 80 = 198, and without a label it is 40 + 80 = 120.
    const int run = loadRun.input != nullptr ? inputButton.width() + 58 : 40;
    return juce::jmax (0, run + LoadRun::loadWidth());
}

void SolvaneEditor::wireInputLabel()
{
    // The picker is started first so that the words asked for next can already come from it.
    startInputs();
    inputButton.colours = { theme::textDim, theme::text };
    inputButton.text = inputWords();
    inputButton.onClick = [this]
    { showInputMenu(); };
    inputButton.setTooltip ("The interface's input that plays: one on both sides, two summed, or a stereo pair");
    inputButton.setSize (inputButton.width(), inputButton.getHeight());
    loadRun.input = &inputButton;
    loadRun.addAndMakeVisible (inputButton);
}

void SolvaneEditor::pullInputWords()
{
    if (! inStandalone())
        return;
    const auto words = inputWords();
    // Unchanged words end the tick here, which spares the header a layout each time.
    if (words == inputButton.text)
        return;
    inputButton.text = words;
    inputButton.setSize (inputButton.width(), inputButton.getHeight());
    header.setSlot (2, &loadRun, loadSlotWidth());
    header.resized();
    // JUCE calls resized by itself only when a component's size changes, so the run is laid out
    // explicitly in case its slot kept its width.
    loadRun.resized();
    inputButton.repaint();
}

juce::PopupMenu SolvaneEditor::inputMenu()
{
    juce::PopupMenu m;
    auto& host = ui::InputHost::installed();
    if (host.hasInputs() && host.fill)
    {
        m.addSectionHeader ("Input (kept for each interface on this machine)");
        host.fill (m);
    }
    else
    {
        // The item is disabled and only informs; its id is nonzero because JUCE reserves 0 for a
        // menu closed without a choice.
        m.addItem (-1, "No audio interface is open: choose one in Options, Audio/MIDI Settings", false, false);
    }
    return m;
}

// Shown without a result handler: the input list acts on its own clicks.
void SolvaneEditor::showInputMenu()
{
    if (! inStandalone())
        return;
    auto m = inputMenu();
    m.setLookAndFeel (&menuLook());
    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&inputButton));
}
} // namespace solvane
