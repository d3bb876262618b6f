/*
 * Lays out the audio settings in both directions: resized() fits the selector into the given
 * space, and childBoundsChanged() fits this component to a selector that changed its own height.
 * The flag laying keeps the first from setting off the second. Both depend on the same row height
 * for the mute toggle.
 */
#include "standalone/SettingsComponent.h"

namespace juce
{
using Settings = StandalonePluginHolder::SettingsComponent;

Settings::SettingsComponent (StandalonePluginHolder& holder, AudioDeviceManager& manager,
                             int maxInputs, int maxOutputs)
    : owner (holder),
      selector (manager,
                0, maxInputs,
                0, maxOutputs,
                true,                                                            // MIDI inputs
                holder.processor != nullptr && holder.processor->producesMidi(), // MIDI output
                true,                                                            // stereo pairs
                false),                                                          // advanced shown
      muteLabel ("Feedback Loop:", "Feedback Loop:"),
      muteToggle ("Mute audio input")
{
    setOpaque (true);
    muteToggle.setClickingTogglesState (true);
    // Toggle and holder share one value, so a click takes effect at once and an outside change
    // shows here.
    muteToggle.getToggleStateValue().referTo (owner.getMuteInputValue());

    addAndMakeVisible (selector);

    if (showsMuteToggle())
    {
        addAndMakeVisible (muteToggle);
        addAndMakeVisible (muteLabel);
        muteLabel.attachToComponent (&muteToggle, true);
    }
}

void Settings::paint (Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (ResizableWindow::backgroundColourId));
}

void Settings::resized()
{
    const ScopedValueSetter<bool> busy (laying, true);
    auto area = getLocalBounds();

    if (showsMuteToggle())
    {
        const int item = selector.getItemHeight();
        const auto row = area.removeFromTop (item);
        // With a width of 500 and an item height of 24, the toggle sits at x 175, 300 wide, from y
        // 12 to 36. The free space on its left is for the attached label.
        muteToggle.setBounds (row.proportionOfWidth (0.35f), item / 2, row.proportionOfWidth (0.60f), item);
        area.removeFromTop (item / 2);
    }

    selector.setBounds (area);
}

void Settings::childBoundsChanged (Component* child)
{
    // Only a height the selector chose itself counts, not the bounds that resized() is just giving
    // it.
    if (! laying && child == &selector)
        setToRecommendedSize();
}

void Settings::setToRecommendedSize()
{
    const int item = selector.getItemHeight();
    // Must match what resized() takes off the top: 24 + 12 = 36 for an item height of 24.
    const int extra = showsMuteToggle() ? item + item / 2 : 0;
    setSize (getWidth(), selector.getHeight() + extra);
}
} // namespace juce
