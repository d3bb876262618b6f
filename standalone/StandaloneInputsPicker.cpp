/*
 * Control runs on a timer: each tick drains the router's peaks into the meters, then follow()
 * works out which choice applies to the current device, slot and active channels and publishes it
 * to the router as one word. Audio blocks enter through pick(), which just runs the router. A
 * click goes through choose(), which changes the slot's choice, stores it and calls follow() at
 * once instead of waiting for the next tick.
 */
#include "standalone/StandaloneInputsPicker.h"

namespace tarnwick::appkit::standalone_inputs_held
{
namespace
{
// With no new peak, a level of 1.0 reads 0.85, then 0.7225, and is below 0.01 after 30 calls,
// about one second.
constexpr float kMeterFall = 0.85f;

juce::StandalonePluginHolder* holderNow()
{
    return juce::StandalonePluginHolder::currentInstance;
}
} // namespace

std::uint64_t activeInputsOf (juce::AudioIODevice& device)
{
    const auto active = device.getActiveInputChannels();
    std::uint64_t mask = 0;
    // A BigInteger reads as false past its highest set bit, so the loop needs no check against the
    // device's own channel count.
    for (int i = 0; i < kMaxDeviceInputs; ++i)
        if (active[i])
            mask |= inputBit (i);
    return mask;
}

StandaloneInputs::Picker::Picker (juce::StandalonePluginHolder& holder, Config configIn)
    : config (std::move (configIn))
{
    router.prepare (48000.0, lowInputsMask (kMaxDeviceInputs));
    instance = this;

    // follow() clamps slotIndex to 0..size - 1 and indexes choices with it, so at least one slot
    // must exist.
    if (config.slots.empty())
        config.slots.emplace_back();
    choices.assign (config.slots.size(), InputChoice {});

    memory = InputMemory::over ([this]
                                { return memorySet(); });
    // Runs before the picker is attached, so with a device open a choice is already published when
    // the first pick() comes.
    follow();

    holder.attachInputPicker (*this);

    startTimerHz (30);
}

StandaloneInputs::Picker::~Picker()
{
    stopTimer();
    // Detaching takes the audio-callback lock, so no pick() is still running when the members are
    // destroyed.
    if (auto* holder = holderNow())
        holder->detachInputPicker (*this);
    if (instance == this)
        instance = nullptr;
}

juce::PropertySet* StandaloneInputs::Picker::memorySet() const
{
    auto* holder = holderNow();
    if (holder == nullptr)
        return nullptr;
    // A settings callback replaces the holder's own property set entirely: when it returns null
    // there is no fallback.
    if (config.settings)
        return holder->processor != nullptr ? config.settings (*holder->processor) : nullptr;
    return holder->settings.get();
}

void StandaloneInputs::Picker::inputsOpened (juce::AudioIODevice& device)
{
    router.prepare (device.getCurrentSampleRate(), activeInputsOf (device));
}

void StandaloneInputs::Picker::pick (const float* const* deviceInputs, int numDeviceInputs,
                                     float* const* pickedChannels, int numPickedChannels, int numSamples)
{
    router.process (deviceInputs, numDeviceInputs, pickedChannels, numPickedChannels, numSamples);
}

void StandaloneInputs::Picker::follow()
{
    auto* holder = holderNow();
    auto* device = holder != nullptr ? holder->deviceManager.getCurrentAudioDevice() : nullptr;
    if (holder == nullptr || holder->processor == nullptr || device == nullptr)
    {
        numInputs = 0;
        return;
    }

    // A device with more than 64 inputs is cut to its first 64.
    numInputs = juce::jmin (device->getInputChannelNames().size(), kMaxDeviceInputs);
    if (numInputs == 0)
        return;

    activeMask = activeInputsOf (*device);

    // The clamp keeps an out-of-range slot usable: with 2 slots, 5 becomes 1 and -1 becomes 0.
    slotIndex = 0;
    if (config.currentSlot)
        slotIndex = juce::jlimit (0, (int) config.slots.size() - 1, config.currentSlot (*holder->processor));

    const auto name = holder->deviceManager.getAudioDeviceSetup().inputDeviceName;
    // Recalling only on a change of device name keeps the 30 Hz tick from overwriting choices made
    // since.
    if (name != deviceName)
    {
        deviceName = name;
        const bool defaulted = StandaloneInputs::recall (config, memory, deviceName, *holder->processor,
                                                         activeMask, numInputs, choices);
        if (defaulted && config.autoOpen)
        {
            openInputs (lowInputsMask (numInputs));
            // The device has restarted with the inputs it could open.
            if (auto* reopened = holder->deviceManager.getCurrentAudioDevice())
                activeMask = activeInputsOf (*reopened);
        }
    }

    const auto playing = StandaloneInputs::validate (choices[(size_t) slotIndex], activeMask).choice;
    const auto word = playing.toWord();
    if (playing.sameAs (currentChoice) && router.word.load() == word)
        return;
    currentChoice = playing;
    router.word.store (word);
}

void StandaloneInputs::Picker::openInputs (std::uint64_t mask)
{
    auto* holder = holderNow();
    if (holder == nullptr || (mask & ~activeMask) == 0)
        return;

    auto& manager = holder->deviceManager;
    auto setup = manager.getAudioDeviceSetup();
    // With this flag on, the device manager would use its default channels and ignore the bits set
    // below.
    setup.useDefaultInputChannels = false;
    for (int i = 0; i < numInputs; ++i)
        if ((mask & inputBit (i)) != 0)
            setup.inputChannels.setBit (i);
    manager.setAudioDeviceSetup (setup, true); // an error leaves the inputs that are active
    holder->saveAudioDeviceState();
}

void StandaloneInputs::Picker::choose (int channel, bool shift, bool option)
{
    if (channel < 0 || channel >= numInputs)
        return;

    openInputs (inputBit (channel));

    const auto& slot = config.slots[(size_t) slotIndex];
    const auto next = StandaloneInputs::clicked (slot.clicks, choices[(size_t) slotIndex], activeMask, channel, shift, option);
    choices[(size_t) slotIndex] = next;
    // The key joins device name and slot suffix, so slots with different suffixes are remembered
    // apart.
    memory.remember ((deviceName + slot.keySuffix).toStdString(), next);
    follow();
}

void StandaloneInputs::Picker::timerCallback()
{
    meter();
    follow();
}

void StandaloneInputs::Picker::meter()
{
    for (int i = 0; i < numInputs; ++i)
    {
        // Reading and zeroing in one step loses no peak written in between. A level of 0.5 with a
        // peak of 0.2 becomes 0.425; with a peak of 0.9 it becomes 0.9.
        const float peak = router.peaks[(size_t) i].exchange (0.0f);
        levels[(size_t) i] = juce::jmax (levels[(size_t) i] * kMeterFall, peak);
    }
}
} // namespace tarnwick::appkit::standalone_inputs_held
