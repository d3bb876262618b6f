#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "standalone/BlockLimiter.h"
#include "standalone/MessageBoxSlot.h"

#include <atomic>
#include <functional>
#include <memory>

namespace juce
{
// Creates the processor, owns the audio device manager and the processor player, routes each
// device block to the player (muting the inputs or letting a registered input picker build
// them), keeps the device and plug-in state in the application settings, and offers the audio
// settings dialog and the state files.
class StandalonePluginHolder : public AudioIODeviceCallback,
                               private Timer,
                               private Value::Listener
{
public:
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    // Builds, for every device block, exactly the processor's input channels out of the
    // device's input channels. Set and cleared by the picker itself under the device
    // manager's audio-callback lock; the holder never deletes it.
    class InputPicker
    {
    public:
        virtual ~InputPicker() = default;
        // A device has been opened and is about to start.
        virtual void inputsOpened (AudioIODevice& device) = 0;
        // Writes numSamples samples into each picked channel from this block's device inputs.
        virtual void pick (const float* const* deviceInputs, int numDeviceInputs,
                           float* const* pickedChannels, int numPickedChannels, int numSamples) = 0;
    };

    class SettingsComponent;

    StandalonePluginHolder (PropertySet* settingsToUse,
                            bool takeOwnershipOfSettings = true,
                            const String& preferredDefaultDeviceName = {},
                            const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const Array<PluginInOuts>& channels = {},
                            bool shouldAutoOpenMidiDevices = false);
    ~StandalonePluginHolder() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs,
                                           int numSamples,
                                           const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    Value& getMuteInputValue() { return shouldMuteInput; }
    bool getProcessorHasPotentialFeedbackLoop() const { return processorHasPotentialFeedbackLoop; }

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState (bool enableAudioInput,
                                 const String& preferredDefaultDeviceName,
                                 const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    void startPlaying();
    void stopPlaying();

    // Registers `picker` under the audio-callback lock: it hears of the device already
    // running, if any, and builds the inputs from the next block on. Detaching clears the
    // registration when `picker` is the registered one.
    void attachInputPicker (InputPicker& picker);
    void detachInputPicker (InputPicker& picker);

    void showAudioSettingsDialog();

    File getLastFile() const;
    void setLastFile (const FileChooser& chooser);
    void askUserToSaveState (const String& fileSuffix = {});
    void askUserToLoadState (const String& fileSuffix = {});

    // Reads a state file and hands its bytes to the processor; false, with the processor
    // untouched, when the file cannot be read or is too large.
    bool loadStateFile (const File& file);

    static StandalonePluginHolder* getInstance() { return currentInstance; }

    // The settings key under which the plug-in state is kept.
    static constexpr const char* kFilterStateKey = "filterState";

    // The live holder: set first thing in the constructor, cleared in the destructor once
    // the device callbacks are removed.
    static inline StandalonePluginHolder* currentInstance = nullptr;

    OptionalScopedPointer<PropertySet> settings;
    std::unique_ptr<AudioProcessor> processor;
    AudioDeviceManager deviceManager;
    AudioProcessorPlayer player;
    Array<PluginInOuts> channelConfiguration;

    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    Value shouldMuteInput;
    AudioBuffer<float> emptyBuffer;

    InputPicker* inputPicker = nullptr;
    AudioBuffer<float> pickedInputs;

    bool autoOpenMidiDevices = false;
    std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> options;
    Array<MidiDeviceInfo> lastMidiDevices;

    std::unique_ptr<FileChooser> stateFileChooser;
    MessageBoxSlot messageBox;

    AudioProcessor::BusesLayout pluginLayout;

protected:
    // Makes the processor through the plug-in's own factory and adopts it.
    void handleCreatePlugin();
    // Takes `made` as the processor: main buses only, default rate and block size, its layout
    // recorded as `pluginLayout`, and the feedback-loop flag.
    void adoptPlugin (std::unique_ptr<AudioProcessor> made);

private:
    void init (bool enableAudioInput, const String& preferredDefaultDeviceName);
    // The main bus's channels on one side, or the first channel configuration's.
    int mainChannels (bool isInput) const;
    // Asks for a state file; a chosen one is remembered as the last one and handed to `use`.
    void chooseStateFile (const String& title, int flags, const String& fileSuffix,
                          std::function<void (const File&)> use);
    void valueChanged (Value& value) override;
    void timerCallback() override;

    // Registered with the device manager in place of the holder, so the holder's buffers
    // are never asked for more samples than the device announced.
    BlockLimiter limiter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};
} // namespace juce
