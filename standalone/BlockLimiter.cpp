/*
 * Forwards audio callbacks to the wrapped target, splitting a block longer than the announced size
 * into consecutive pieces. The start call records size and rate and sizes the pointer arrays, so
 * the audio callback itself allocates nothing; the stop call sets the limit back to 0, after which
 * blocks with samples come out silent.
 */
#include "standalone/BlockLimiter.h"

namespace juce
{
void BlockLimiter::audioDeviceAboutToStart (AudioIODevice* device)
{
    limit = device->getCurrentBufferSizeSamples();
    sampleRate = device->getCurrentSampleRate();
    pieceInputs.assign ((size_t) device->getActiveInputChannels().countNumberOfSetBits(), nullptr);
    pieceOutputs.assign ((size_t) device->getActiveOutputChannels().countNumberOfSetBits(), nullptr);
    target.audioDeviceAboutToStart (device);
}

void BlockLimiter::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs,
                                                     int numSamples,
                                                     const AudioIODeviceCallbackContext& context)
{
    if (numSamples <= limit)
    {
        target.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }

    // The piece arrays were sized for the device's active channels; a callback that brings
    // more channels than that only passes on as many as fit.
    const int ins = jmin (numInputs, (int) pieceInputs.size());
    const int outs = jmin (numOutputs, (int) pieceOutputs.size());

    // Channels the target will not be given are cleared, so that they play silence and not
    // whatever the buffer held.
    for (int ch = outs; ch < numOutputs; ++ch)
        FloatVectorOperations::clear (outputs[ch], numSamples);

    // With no limit the loop below would step by 0 and never end.
    if (limit <= 0)
    {
        for (int ch = 0; ch < outs; ++ch)
            FloatVectorOperations::clear (outputs[ch], numSamples);
        return;
    }

    // With a limit of 512, a block of 1200 becomes pieces of 512, 512 and 176, starting at 0, 512
    // and 1024.
    for (int start = 0; start < numSamples; start += limit)
    {
        const int length = jmin (limit, numSamples - start);

        for (int ch = 0; ch < ins; ++ch)
            pieceInputs[(size_t) ch] = inputs[ch] + start;
        for (int ch = 0; ch < outs; ++ch)
            pieceOutputs[(size_t) ch] = outputs[ch] + start;

        uint64_t pieceTime = 0;
        AudioIODeviceCallbackContext pieceContext;

        if (context.hostTimeNs != nullptr)
        {
            // Each piece gets the host time of its own first sample: at 48000 Hz, start 512 adds
            // 10666666 ns. The context points at a local, so the time is valid only during the
            // call.
            const double offsetNs = sampleRate > 0.0 ? start * 1.0e9 / sampleRate : 0.0;
            pieceTime = *context.hostTimeNs + (uint64_t) offsetNs;
            pieceContext.hostTimeNs = &pieceTime;
        }

        target.audioDeviceIOCallbackWithContext (pieceInputs.data(), ins, pieceOutputs.data(), outs,
                                                 length, pieceContext);
    }
}

void BlockLimiter::audioDeviceStopped()
{
    target.audioDeviceStopped();
    limit = 0;
}
} // namespace juce
