#pragma once
// The standalone host's one input picker: implements the holder's input hook, routing the
// chosen device inputs into the processor's inputs on the audio thread, and on the message
// thread follows the open device 30 times a second, keeps one choice per slot, remembers it
// per interface, opens device inputs a choice needs and meters the inputs. Built by the first
// standalone editor; JUCE deletes it at application shutdown, so it outlives every editor.
#include "appkit/InputPick.h"
#include "appkit/StandaloneInputs.h"
#include "standalone/StandalonePluginHolder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarnwick::appkit::standalone_inputs_held
{
class StandaloneInputs::Picker : public juce::StandalonePluginHolder::InputPicker,
                                 public juce::DeletedAtShutdown,
                                 private juce::Timer
{
public:
    // Builds the picker and registers it in `holder`.
    Picker (juce::StandalonePluginHolder& holder, Config config);
    ~Picker() override;

    void inputsOpened (juce::AudioIODevice& device) override;
    void pick (const float* const* deviceInputs, int numDeviceInputs,
               float* const* pickedChannels, int numPickedChannels, int numSamples) override;

    // Takes in the current device and slot and publishes the choice that plays.
    void follow();
    // Opens the device inputs of `mask` that are not yet active (only ever adds inputs).
    void openInputs (std::uint64_t mask);
    // A click in the input list on `channel`.
    void choose (int channel, bool shift, bool option);
    // Takes the router's peaks into the meters, which fall by 0.85 a call and jump up at once.
    void meter();

    // Adds the input list and its help lines to the input menu.
    void addTo (juce::PopupMenu& menu, bool upperCase);
    class ListItem;
    // What the input list shows and does, asking the picker of the moment each time, so a
    // list that outlives a picker goes blank.
    static InputList::Feed listFeed();

    static inline Picker* instance = nullptr;

    Config config;
    InputPick router;
    InputMemory memory;
    std::array<float, kMaxDeviceInputs> levels {};
    std::vector<InputChoice> choices;
    juce::String deviceName;
    int numInputs = 0;
    std::uint64_t activeMask = 0;
    int slotIndex = 0;
    InputChoice currentChoice {};

private:
    void timerCallback() override;
    juce::PropertySet* memorySet() const;

    JUCE_DECLARE_NON_COPYABLE (Picker)
};

// The active input channels 0..63 of a device.
std::uint64_t activeInputsOf (juce::AudioIODevice& device);
} // namespace tarnwick::appkit::standalone_inputs_held
