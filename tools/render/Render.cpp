/*
 * Copies the input into the result and lets the chain overwrite it in place, block by block.
 * Before each block the caller's function supplies the parameters, and after some blocks the
 * chain's readings are stored with their time. Only the chain's own work is timed. A last pass
 * replaces non-finite samples and counts them.
 */
#include "tools/render/Render.h"

#include <chrono>
#include <cmath>
#include <memory>

namespace solvane::render
{
RenderResult render (const juce::AudioBuffer<float>& input, const RenderSetup& setup)
{
    const int channels = setup.mono ? 1 : 2;
    const int length = input.getNumSamples();
    RenderResult result;
    result.output.setSize (channels, length);
    for (int c = 0; c < channels; ++c)
        result.output.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), 0, length);

    auto chain = std::make_unique<Chain>(); // large: keep it off the stack
    const int block = std::max (1, setup.blockSize);
    chain->prepare (setup.sampleRate, block);

    // With 0 the step is out of reach, leaving only the reading at the end. The minimum of 1
    // guarantees that the catch-up loop below moves on.
    const int readingsStep = setup.readingsEvery > 0.0
                                 ? std::max (1, (int) std::lround (setup.readingsEvery * setup.sampleRate))
                                 : std::numeric_limits<int>::max();
    long long nextReading = readingsStep;

    float* left = result.output.getWritePointer (0);
    float* right = setup.mono ? nullptr : result.output.getWritePointer (1);
    using Clock = std::chrono::steady_clock;
    Clock::duration spent {};

    for (int start = 0; start < length; start += block)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488.
        const int n = std::min (block, length - start);
        // paramsAt must be set, since calling an empty std::function throws.
        const ChainParams params = setup.paramsAt (start / setup.sampleRate);
        const auto before = Clock::now();
        chain->process (params, left + start, right != nullptr ? right + start : nullptr, n);
        spent += Clock::now() - before;

        const int end = start + n;
        if (end >= nextReading || end == length)
        {
            result.readings.push_back ({ end / setup.sampleRate, chain->readings() });
            // The marks stay on multiples of the step, so block sizes cause no drift: with a step
            // of 48000 and blocks of 512 the first reading falls at 48128, and the next mark is
            // still 96000. A block spanning several marks yields one reading.
            while (nextReading <= end)
                nextReading += readingsStep;
        }
    }
    result.processSeconds = std::chrono::duration<double> (spent).count();

    for (int c = 0; c < channels; ++c)
    {
        float* x = result.output.getWritePointer (c);
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (x[i]))
            {
                x[i] = 0.0f;
                ++result.nonFinite;
            }
    }
    return result;
}
} // namespace solvane::render
