// The audition loop's two buttons and their actions. The face never shows the buttons, so
// nothing in it loads or starts a loop; the processor still lists the loop files and checks
// the playing flag every block.
#include "editor/SolvaneEditor.h"

#include "editor/Theme.h"

namespace solvane
{
namespace
{
juce::String loadedName (tarnwick::appkit::LoopPlayer& loop)
{
    // The name is copied out before the lock is released. The lock is a spin lock and not
    // re-entrant, so calling this while already holding it would hang.
    const juce::SpinLock::ScopedLockType held (loop.lock);
    return loop.name;
}
} // namespace

void SolvaneEditor::setUpLoopButtons()
{
    for (auto* b : { &loopButton, &playButton })
    {
        b->setColour (juce::TextButton::buttonColourId, theme::panelHi);
        b->setColour (juce::TextButton::buttonOnColourId, theme::violet.withAlpha (0.35f));
        b->setColour (juce::TextButton::textColourOffId, theme::textDim);
        b->setColour (juce::TextButton::textColourOnId, theme::text);
        b->setColour (juce::ComboBox::outlineColourId, theme::line);
        // Added without being made visible, so the buttons stay hidden until something shows them.
        canvas.addChildComponent (b);
    }
    // pullPlay sets the toggle state from the player's flag, so a click must not flip it as well.
    playButton.setClickingTogglesState (false);
    loopButton.onClick = [this]
    { showLoopMenu(); };
    playButton.onClick = [this]
    { togglePlay(); };
}

void SolvaneEditor::showLoopMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("A loop in place of the input");
    const auto current = loadedName (processor.loop);
    for (int i = 0; i < processor.loopFiles.size(); ++i)
    {
        const auto name = processor.loopFiles[i].getFileNameWithoutExtension();
        // Ids start at 100, so the third file, index 2, is item 102.
        menu.addItem (100 + i, name, true, name == current);
    }
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loopButton),
                        [safe = juce::Component::SafePointer<SolvaneEditor> (this)] (int id)
                        {
                            // A dismissed menu gives 0, which is below 100. The upper bound is
                            // tested against the list as it is now, not as it was when the menu
                            // opened.
                            if (safe == nullptr || id < 100 || id - 100 >= safe->processor.loopFiles.size())
                                return;
                            safe->processor.loop.load (safe->processor.loopFiles[id - 100]);
                            safe->loopButton.setButtonText (loadedName (safe->processor.loop));
                        });
}

void SolvaneEditor::togglePlay()
{
    auto& loop = processor.loop;
    if (loop.playing.load())
    {
        // Stopping also rewinds. The position is changed under the player's lock, which is
        // released at the end of this block, before pull runs.
        loop.playing = false;
        const juce::SpinLock::ScopedLockType held (loop.lock);
        loop.position = 0.0;
    }
    else
    {
        // The first file is loaded only when no loop has a name yet. The name is then read again,
        // so with no files and nothing loaded the flag stays off.
        if (loadedName (loop).isEmpty() && ! processor.loopFiles.isEmpty())
            loop.load (processor.loopFiles.getFirst());
        if (loadedName (loop).isNotEmpty())
            loop.playing = true;
    }
    pull();
}

void SolvaneEditor::pullPlay()
{
    const bool playing = processor.loop.playing.load();
    const juce::String text = playing ? "Stop" : "Play";
    if (playButton.getButtonText() != text)
        playButton.setButtonText (text);
    // Sent without notification, so mirroring the flag does not count as a click and toggle
    // playback again.
    playButton.setToggleState (playing, juce::dontSendNotification);
}
} // namespace solvane
