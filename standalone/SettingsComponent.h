#pragma once

#include "standalone/StandalonePluginHolder.h"

namespace juce
{
// The content of the "Audio/MIDI Settings" dialog: JUCE's device selector and, when the
// processor could feed its output back into its input, the "Mute audio input" toggle.
class StandalonePluginHolder::SettingsComponent : public Component
{
public:
    SettingsComponent (StandalonePluginHolder& holder, AudioDeviceManager& manager,
                       int maxInputs, int maxOutputs);

    void paint (Graphics& g) override;
    void resized() override;
    void childBoundsChanged (Component* child) override;

    // The selector's height plus the toggle row when the toggle is shown.
    void setToRecommendedSize();

private:
    bool showsMuteToggle() const { return owner.getProcessorHasPotentialFeedbackLoop(); }

    StandalonePluginHolder& owner;
    AudioDeviceSelectorComponent selector;
    Label muteLabel;
    ToggleButton muteToggle;
    bool laying = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsComponent)
};
} // namespace juce
