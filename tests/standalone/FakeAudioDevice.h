/*
 * Lets tests run audio through a real juce::AudioDeviceManager with no hardware and no audio
 * thread. useFakeDevice() registers the fake type when the manager lacks it, selects it and
 * applies a setup, upon which the manager has the type create, open and start a device. start()
 * keeps the manager's callback, deliver() runs that callback on the calling thread, and stop()
 * forgets it. The manager owns the device, so a pointer from useFakeDevice() dangles once the
 * manager closes or replaces it and has to be fetched again.
 */
#pragma once

// An audio device type whose devices play only when the test asks: every block is delivered
// synchronously by deliver(), with input channel c holding the value inputValue(c). "Fake" has
// eight inputs, "Wide" seventy.
#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace solvane::tests
{
// Each channel gets its own non-zero value (channel 0 gives 0.1, channel 2 gives 0.3), so a sample
// shows which input it came from and cannot be mistaken for silence.
inline float inputValue (int channel) { return 0.1f * (float) (channel + 1); }

class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    // The default input count, not a cap: "Wide" is built with 70.
    static constexpr int kMaxInputs = 8;
    // The only size offered to the manager. deliver() does not hold callers to it, which is how
    // tests send longer blocks.
    static constexpr int kAnnouncedBlock = 256;

    explicit FakeAudioDevice (const juce::String& name = "Fake", int inputs = kMaxInputs)
        : AudioIODevice (name, "Fake"),
          numInputNames (inputs)
    {
    }
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < numInputNames; ++i)
            names.add ("in " + juce::String (i + 1));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { kAnnouncedBlock }; }
    int getDefaultBufferSize() override { return kAnnouncedBlock; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int block) override
    {
        activeIns = ins;
        // Drops requested channels the device does not have. With 8 inputs and bits 0 to 69
        // requested, the highest bit is 69, so 70 bits from bit 8 on are cleared and 0 to 7
        // remain. An empty request has highest bit -1, so nothing is cleared.
        activeIns.setRange (numInputNames, activeIns.getHighestBit() + 1, false);
        activeOuts = outs;
        activeOuts.setRange (2, activeOuts.getHighestBit() + 1, false);
        sampleRate = rate > 0 ? rate : 48000.0;
        bufferSize = block > 0 ? block : kAnnouncedBlock;
        opened = true;
        // An empty string is how a JUCE device reports that opening succeeded.
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        // A second start() while playing is ignored, so the first callback stays in place until
        // stop().
        if (cb == nullptr || callback != nullptr)
            return;
        // The callback prepares itself before it is stored, so isPlaying() is still false during
        // this call and no block can reach it unprepared.
        cb->audioDeviceAboutToStart (this);
        callback = cb;
    }
    void stop() override
    {
        if (auto* cb = callback)
        {
            // Cleared before the notice goes out, so a nested stop() finds nothing to do and the
            // callback is told once.
            callback = nullptr;
            cb->audioDeviceStopped();
        }
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Plays one block; returns the device's output channels, prefilled with a marker so that
    // samples the callback never wrote show up.
    std::vector<std::vector<float>> deliver (int numSamples)
    {
        const int numIns = activeIns.countNumberOfSetBits();
        const int numOuts = activeOuts.countNumberOfSetBits();
        std::vector<std::vector<float>> ins, outs ((size_t) numOuts, std::vector<float> ((size_t) numSamples, -7.0f));
        // Values follow the position among the active inputs, not the device's channel number:
        // with inputs 0, 1 and 4 open, input 4 is the third buffer and holds inputValue (2).
        for (int c = 0; c < numIns; ++c)
            ins.emplace_back ((size_t) numSamples, inputValue (c));

        std::vector<const float*> inPtrs;
        std::vector<float*> outPtrs;
        for (auto& ch : ins)
            inPtrs.push_back (ch.data());
        for (auto& ch : outs)
            outPtrs.push_back (ch.data());

        // With no callback the block is not played and the outputs come back holding just the
        // marker.
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inPtrs.data(), numIns, outPtrs.data(), numOuts,
                                                        numSamples, {});
        return outs;
    }

private:
    int numInputNames;
    juce::BigInteger activeIns, activeOuts;
    double sampleRate = 48000.0;
    int bufferSize = kAnnouncedBlock;
    bool opened = false;
    // Not owned; null means the device is not playing.
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType()
        : AudioIODeviceType ("Fake")
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake", "Wide" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        // The indices must match the order in getDeviceNames(); -1 stands for no device.
        return device == nullptr ? -1 : device->getName() == "Wide" ? 1
                                                                    : 0;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        // One device serves both directions, so either name will do; the output name wins when
        // both are given.
        const auto name = out.isNotEmpty() ? out : in;
        return name == "Wide" ? new FakeAudioDevice ("Wide", 70) : new FakeAudioDevice();
    }
};

// Puts `manager` on a fake device with `numInputs` active inputs and two outputs.
inline FakeAudioDevice* useFakeDevice (juce::AudioDeviceManager& manager, int numInputs, const juce::String& name = "Fake")
{
    if (manager.getCurrentDeviceTypeObject() == nullptr
        || manager.getCurrentDeviceTypeObject()->getTypeName() != "Fake")
    {
        bool known = false;
        for (auto* type : manager.getAvailableDeviceTypes())
            known = known || type->getTypeName() == "Fake";
        // The manager may know the type without it being current, so it is added only if absent
        // and repeated calls leave no duplicates.
        if (! known)
            manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType>());
        manager.setCurrentAudioDeviceType ("Fake", true);
    }

    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = name;
    setup.sampleRate = 48000.0;
    setup.bufferSize = FakeAudioDevice::kAnnouncedBlock;
    // While these flags are set, JUCE uses its own default channels in place of the masks filled
    // in below.
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, numInputs, true);
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, 2, true);
    manager.setAudioDeviceSetup (setup, true);
    // Null when no device is open after the setup, so callers check the result before they
    // deliver.
    return dynamic_cast<FakeAudioDevice*> (manager.getCurrentAudioDevice());
}
} // namespace solvane::tests
