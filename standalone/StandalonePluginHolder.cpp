/*
 * Runs a processor as a program of its own. Start-up goes from the constructor through
 * handleCreatePlugin() to init(), which can come later when recording permission has to be asked
 * for first. Each audio block arrives through the limiter, may be swapped for silence, may pass
 * through the input picker, and ends in the player. The picker pointer changes under the device
 * manager's audio-callback lock, while the mute switch reaches the audio thread as an atomic. The
 * player holds only a plain pointer to the processor, so it must be told to let go before the
 * processor is freed.
 */
#include "standalone/StandalonePluginHolder.h"

#include "processor/SettingsFileGuard.h"
#include "standalone/DeviceSetupCheck.h"
#include "standalone/Screen.h"
#include "standalone/SettingsComponent.h"
#include "standalone/StateBlob.h"

#include <iostream>

namespace juce
{
namespace
{
// These keys are both written and read here, so renaming one loses what users already have stored
// under it.
constexpr auto kAudioSetup = "audioSetup";
constexpr auto kMuteInput = "shouldMuteInput";
constexpr auto kLastStateFile = "lastStateFile";
} // namespace

StandalonePluginHolder::StandalonePluginHolder (PropertySet* settingsToUse,
                                                bool takeOwnershipOfSettings,
                                                const String& preferredDefaultDeviceName,
                                                const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const Array<PluginInOuts>& channels,
                                                bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    currentInstance = this;

    // Value listeners are called later, on the message thread. Until then muteInput's own initial
    // true keeps the inputs silent, and reloadAudioDeviceState() may replace this value with the
    // stored one.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // The processor must exist before the next steps: getNumInputChannels() returns 0 without one,
    // and no input would then be asked for.
    handleCreatePlugin();

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    const bool wantsInput = getNumInputChannels() > 0;

    if (wantsInput && RuntimePermissions::isRequired (RuntimePermissions::recordAudio)
        && ! RuntimePermissions::isGranted (RuntimePermissions::recordAudio))
    {
        // Whatever the answer, the device is opened with its inputs asked for.
        RuntimePermissions::request (RuntimePermissions::recordAudio,
                                     [this, preferredDefaultDeviceName] (bool)
                                     { init (true, preferredDefaultDeviceName); });
    }
    else
    {
        init (wantsInput, preferredDefaultDeviceName);
    }
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // The timer goes first so that no MIDI scan touches the device manager during teardown. The
    // device state is saved while the manager still has its device open, and the callbacks are
    // removed before the members they use are destroyed.
    stopTimer();
    deletePlugin();
    saveAudioDeviceState();
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&limiter);

    if (currentInstance == this)
        currentInstance = nullptr;
}

// The callbacks are registered before the device is opened, so they hear of its start. The
// processor is handed to the player last, after its saved state is restored, so it does not play
// with its initial settings first; until then the player has nothing to run and outputs silence.
void StandalonePluginHolder::init (bool enableAudioInput, const String& preferredDefaultDeviceName)
{
    deviceManager.addAudioCallback (&limiter);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, options.get());
    reloadPluginState();
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (500);
}

//==============================================================================
void StandalonePluginHolder::createPlugin()
{
    handleCreatePlugin();
}

// The player must release its pointer before the processor is destroyed, since the audio thread
// may be inside the player at this moment.
void StandalonePluginHolder::deletePlugin()
{
    stopPlaying();
    processor = nullptr;
}

void StandalonePluginHolder::handleCreatePlugin()
{
    PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;
    // The AudioProcessor constructor reads this type, so it has to be set around the factory call.
    // It is put back to undefined afterwards so that a processor made later for another purpose
    // does not take itself for the standalone one.
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<AudioProcessor> made (::createPluginFilter());
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    adoptPlugin (std::move (made));
}

// `made` must not be null, as it is used at once. The extra buses are disabled before the layout
// is recorded, so pluginLayout holds the main buses alone and restoring it never brings the others
// back.
void StandalonePluginHolder::adoptPlugin (std::unique_ptr<AudioProcessor> made)
{
    processor = std::move (made);
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100, 512);
    pluginLayout = processor->getBusesLayout();
    // Feedback needs a way in and a way out: an instrument with 0 inputs and 2 outputs gives
    // false, an effect with 2 and 2 gives true.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

// A given channel configuration takes precedence over the processor's buses, and just its first
// entry counts. With a first entry of 1 in and 2 out, a stereo processor is still reported as 1
// and 2. Without a processor both sides are 0, whatever the configuration says.
int StandalonePluginHolder::mainChannels (bool isInput) const
{
    if (processor == nullptr)
        return 0;
    if (channelConfiguration.isEmpty())
        return isInput ? processor->getMainBusNumInputChannels() : processor->getMainBusNumOutputChannels();
    const auto& first = channelConfiguration.getReference (0);
    return isInput ? first.numIns : first.numOuts;
}

int StandalonePluginHolder::getNumInputChannels() const { return mainChannels (true); }
int StandalonePluginHolder::getNumOutputChannels() const { return mainChannels (false); }

// Copies the setting into an atomic so that the audio thread never has to touch the Value, which
// belongs to the message thread.
void StandalonePluginHolder::valueChanged (Value& value)
{
    muteInput.store ((bool) value.getValue());
}

//==============================================================================
void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                               float* const* outputs, int numOutputs,
                                                               int numSamples,
                                                               const AudioIODeviceCallbackContext& context)
{
    // feed and numFeed name the inputs that the next stage reads. Each stage below may replace
    // them, so muting comes before picking: the picker still runs while muted, but on silence.
    const float* const* feed = inputs;
    int numFeed = numInputs;

    if (muteInput.load (std::memory_order_relaxed))
    {
        // The limiter in front keeps blocks within the buffer's size; should a block still
        // not fit, it is played as silence rather than read past the buffer.
        if (numSamples > emptyBuffer.getNumSamples())
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                FloatVectorOperations::clear (outputs[ch], numSamples);
            return;
        }

        // Costs next to nothing on later blocks: the buffer stays flagged as clear because only
        // read pointers to it are handed out.
        emptyBuffer.clear();
        feed = emptyBuffer.getArrayOfReadPointers();
        // Keeps the channel count within the silent buffer. If the device passes 4 inputs and the
        // buffer has 2 channels, 2 are fed on.
        numFeed = jmin (numInputs, emptyBuffer.getNumChannels());
    }

    // pickedInputs is sized when the device starts. A block that does not fit skips the picker and
    // goes to the player with the inputs as they stand.
    if (inputPicker != nullptr && numSamples <= pickedInputs.getNumSamples())
    {
        // clear() leaves the buffer flagged as silent. The picker writes through raw pointers, so
        // the flag is dropped to keep the buffer from passing for empty.
        pickedInputs.setNotClear();
        inputPicker->pick (feed, numFeed, pickedInputs.getArrayOfWritePointers(),
                           pickedInputs.getNumChannels(), numSamples);
        feed = pickedInputs.getArrayOfReadPointers();
        numFeed = pickedInputs.getNumChannels();
    }

    player.audioDeviceIOCallbackWithContext (feed, numFeed, outputs, numOutputs, numSamples, context);
}

void StandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    const int blockSize = device->getCurrentBufferSizeSamples();

    // One silent channel for each active device input, as long as the device's block, so muting
    // allocates nothing on the audio thread.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), blockSize);
    emptyBuffer.clear();

    if (inputPicker != nullptr)
    {
        inputPicker->inputsOpened (*device);

        // The player starts from the processor's own layout, not one an earlier device led
        // it to.
        if (processor != nullptr)
            processor->setBusesLayout (pluginLayout);
    }

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());

    // Sized after the player has started, because the player may change the processor's layout to
    // suit the device and the channel count must be the final one. It is sized even without a
    // picker, so one attached while the device runs finds its buffer ready.
    pickedInputs.setSize (processor != nullptr ? processor->getTotalNumInputChannels() : 0, blockSize);
    pickedInputs.clear();
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    // Empty buffers also guard against a stray block: any samples at all exceed their size, so
    // muting gives silence and picking is skipped.
    emptyBuffer.setSize (0, 0);
    pickedInputs.setSize (0, 0);
}

//==============================================================================
void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    // The state is binary and settings values are text, hence the Base64 form, which
    // reloadPluginState() decodes again.
    MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue (kFilterStateKey, data.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock data;
    // Malformed text and a state of zero bytes leave the processor as it is, without a message;
    // just an oversized state is reported.
    const auto decoded = state_blob::decode (settings->getValue (kFilterStateKey), data);

    if (decoded == state_blob::Decoded::kOk && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
    else if (decoded == state_blob::Decoded::kTooLarge)
        // Refused at start on standard error: a dialog about "the specified file" would speak of
        // a file the user never picked.
        std::cerr << "Solvane: the plug-in state saved in the settings is larger than "
                  << state_blob::kMaxBytes / (1024 * 1024) << " MiB and was not loaded\n";
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // createStateXml() returns null when no set-up has been chosen explicitly. The stored value is
    // then blank, and the next start opens the default device.
    const auto xml = deviceManager.createStateXml();
    settings->setValue (kAudioSetup, xml.get());
    settings->setValue (kMuteInput, (bool) shouldMuteInput.getValue());
}

void StandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput,
                                                     const String& preferredDefaultDeviceName,
                                                     const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<XmlElement> saved;

    if (settings != nullptr)
    {
        saved = solvane::settings_file::xmlValue (*settings, kAudioSetup);
        // A settings file without this entry starts muted, which avoids feedback between speakers
        // and microphone on a first run.
        shouldMuteInput.setValue (settings->getBoolValue (kMuteInput, true));
    }

    // A set-up whose numbers no device takes would leave the program without any device: it
    // falls back to the default device, as one of an unknown device type does.
    if (saved != nullptr && saved->hasTagName ("DEVICESETUP") && ! device_setup::numbersAreUsable (*saved))
    {
        std::cerr << "Solvane: the stored audio set-up holds a rate, buffer size or channel list that is no usable "
                     "number; the default device is used\n";
        saved = nullptr;
    }

    const int inputs = getNumInputChannels();
    int outputs = getNumOutputChannels();

    if (inputs == 0 && outputs == 0)
        outputs = 1; // a MIDI effect still needs audio callbacks

    // The `true` lets the manager fall back to a default device when the saved one cannot be
    // opened. Without input enabled, a processor with 2 inputs and 2 outputs is opened with 0 and
    // 2.
    deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, saved.get(), true,
                              preferredDefaultDeviceName, preferredSetupOptions);
}

//==============================================================================
void StandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

// The picker hears of the running device before it is registered, and the lock holds off audio
// blocks meanwhile, so its first pick() finds it prepared.
void StandalonePluginHolder::attachInputPicker (InputPicker& picker)
{
    const ScopedLock lock (deviceManager.getAudioCallbackLock());
    if (auto* device = deviceManager.getCurrentAudioDevice())
        picker.inputsOpened (*device);
    inputPicker = &picker;
}

// Once this returns, no block is inside the picker and none will enter it, so the caller may
// destroy it. A picker that is not the registered one changes nothing.
void StandalonePluginHolder::detachInputPicker (InputPicker& picker)
{
    const ScopedLock lock (deviceManager.getAudioCallbackLock());
    if (inputPicker == &picker)
        inputPicker = nullptr;
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    if (! hasScreen())
        return;

    // The most channels the dialog offers on a side: the main bus's default layout, else the
    // first channel configuration.
    const auto mostChannels = [this] (bool isInput)
    {
        if (processor != nullptr)
            if (auto* bus = processor->getBus (isInput, 0))
                return jmax (0, bus->getDefaultLayout().size());
        if (channelConfiguration.isEmpty())
            return 0;
        const auto& first = channelConfiguration.getReference (0);
        return jmax (0, (int) (isInput ? first.numIns : first.numOuts));
    };
    const int maxInputs = mostChannels (true), maxOutputs = mostChannels (false);

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxInputs, maxOutputs);
    content->setSize (500, 550);
    content->setToRecommendedSize();

    DialogWindow::LaunchOptions launch;
    launch.dialogTitle = TRANS ("Audio/MIDI Settings");
    // The colour is read while `content` still owns the component; release() below leaves that
    // pointer null. The dialog owns the component from then on.
    launch.dialogBackgroundColour = content->getLookAndFeel().findColour (ResizableWindow::backgroundColourId);
    launch.escapeKeyTriggersCloseButton = true;
    launch.useNativeTitleBar = true;
    launch.resizable = false;
    launch.content.setOwned (content.release());
    launch.launchAsync();
}

//==============================================================================
File StandalonePluginHolder::getLastFile() const
{
    File last;

    if (settings != nullptr)
    {
        const auto path = settings->getValue (kLastStateFile);
        // File expects an absolute path, so a missing or relative entry is passed over and the
        // documents folder is used.
        if (File::isAbsolutePath (path))
            last = File (path);
    }

    return last == File() ? File::getSpecialLocation (File::userDocumentsDirectory) : last;
}

void StandalonePluginHolder::setLastFile (const FileChooser& chooser)
{
    if (settings != nullptr)
        settings->setValue (kLastStateFile, chooser.getResult().getFullPathName());
}

namespace
{
// Takes the suffix with or without its dot: "abc" and ".abc" both give "*.abc".
String patternsFor (const String& suffix)
{
    if (suffix.isEmpty())
        return {};
    return (suffix.startsWithChar ('.') ? "*" : "*.") + suffix;
}
} // namespace

void StandalonePluginHolder::chooseStateFile (const String& title, int flags, const String& fileSuffix,
                                              std::function<void (const File&)> use)
{
    // launchAsync() returns at once, so the chooser is kept in a member to stay alive until its
    // callback. Asking again replaces it, which ends a chooser still open.
    stateFileChooser = std::make_unique<FileChooser> (title, getLastFile(), patternsFor (fileSuffix));
    stateFileChooser->launchAsync (flags | FileBrowserComponent::canSelectFiles,
                                   [this, use = std::move (use)] (const FileChooser& chooser)
                                   {
                                       const auto file = chooser.getResult();
                                       // A cancelled chooser yields an empty File: nothing is
                                       // remembered and `use` is not called.
                                       if (file == File())
                                           return;
                                       setLastFile (chooser);
                                       use (file);
                                   });
}

void StandalonePluginHolder::askUserToSaveState (const String& fileSuffix)
{
    chooseStateFile (TRANS ("Save current state"),
                     FileBrowserComponent::saveMode | FileBrowserComponent::warnAboutOverwriting, fileSuffix,
                     [this] (const File& file)
                     {
                         // The state is taken when the file has been chosen, not when the dialog
                         // opens, so changes made in between are saved too. Without a processor
                         // nothing is written and the warning appears.
                         MemoryBlock data;
                         if (processor != nullptr)
                             processor->getStateInformation (data);

                         if (processor == nullptr || ! file.replaceWithData (data.getData(), data.getSize()))
                             messageBox.showWarning (TRANS ("Error whilst saving"),
                                                     TRANS ("Couldn't write to the specified file!"));
                     });
}

void StandalonePluginHolder::askUserToLoadState (const String& fileSuffix)
{
    chooseStateFile (TRANS ("Load a saved state"), FileBrowserComponent::openMode, fileSuffix,
                     [this] (const File& file)
                     {
                         if (! loadStateFile (file))
                             messageBox.showWarning (TRANS ("Error whilst loading"),
                                                     TRANS ("Couldn't read from the specified file!"));
                     });
}

// The file is read completely before the processor is touched. True means that the bytes were
// handed over, not that the processor accepted them.
bool StandalonePluginHolder::loadStateFile (const File& file)
{
    MemoryBlock data;

    if (processor == nullptr || ! state_blob::readFile (file, data))
        return false;

    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

//==============================================================================
void StandalonePluginHolder::timerCallback()
{
    // The list is polled every 500 ms. lastMidiDevices starts empty, so the first tick enables
    // every input present. A mere change of order passes the comparison below, but then neither
    // loop finds anything to do.
    const auto now = MidiInput::getAvailableDevices();

    if (now == lastMidiDevices)
        return;

    // Vanished devices are disabled before new ones are enabled. Devices compare by name and
    // identifier, so a renamed one appears in both loops under the same identifier; in the
    // opposite order it would end up disabled.
    for (const auto& gone : lastMidiDevices)
        if (! now.contains (gone))
            deviceManager.setMidiInputDeviceEnabled (gone.identifier, false);

    for (const auto& fresh : now)
        if (! lastMidiDevices.contains (fresh))
            deviceManager.setMidiInputDeviceEnabled (fresh.identifier, true);

    lastMidiDevices = now;
}
} // namespace juce
