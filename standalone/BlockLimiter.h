#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace juce
{
// Sits between the device manager and a callback and cuts every device block that is longer
// than the buffer size the device announced into pieces of at most that size, so the callback's
// buffers (sized from the announced size) are never read or written past their end.
class BlockLimiter final : public AudioIODeviceCallback
{
public:
    explicit BlockLimiter (AudioIODeviceCallback& inner)
        : target (inner)
    {
    }

    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs,
                                           int numSamples,
                                           const AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const String& message) override { target.audioDeviceError (message); }

    int getLimit() const noexcept { return limit; }

private:
    AudioIODeviceCallback& target;
    int limit = 0;
    double sampleRate = 0.0;
    std::vector<const float*> pieceInputs;
    std::vector<float*> pieceOutputs;
};
} // namespace juce
