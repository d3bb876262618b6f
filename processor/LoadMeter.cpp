/*
 * Turns the measured seconds of each audio block into percentages of that block's duration. A call
 * updates a moving mean and a peak for each stage and for the total, which sits in the slot after
 * the last stage. The totals also feed a ring of peaks, one entry per tenth of a second or so.
 */
#include "processor/LoadMeter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::appkit
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr double kMaxStep = 1 << 30; // samples in a history entry at most
} // namespace

LoadMeter::LoadMeter (int stages)
    : stageCount (std::clamp (stages, 0, kMaxStages))
{
}

void LoadMeter::prepare (double rate, int preparedBlockSize)
{
    sampleRate.store (std::isfinite (rate) && rate > 0.0 ? rate : 0.0, kRelaxed);
    blockSize.store (preparedBlockSize, kRelaxed);
    pendingMax = 0.0f;
    pendingSamples = 0;
}

void LoadMeter::block (const double* stageSeconds, double wallSeconds, int numSamples) noexcept
{
    const double rate = sampleRate.load (kRelaxed);
    // A rate of 0, as before prepare, ends here, so the divisions below are never by zero.
    if (! std::isfinite (wallSeconds) || wallSeconds < 0.0 || numSamples <= 0 || ! (rate > 0.0))
        return;

    const double blockTime = numSamples / rate;
    const double total = 100.0 * wallSeconds / blockTime;
    // The mean's weight is the block's length in seconds, so smoothing takes about a second at any
    // block size: 480 samples at 48000 Hz give 0.01.
    const double a = std::min (blockTime, 1.0);

    for (int k = 0; k <= stageCount; ++k)
    {
        double value = 0.0;
        if (k == stageCount)
            value = total;
        else if (stageSeconds != nullptr && std::isfinite (stageSeconds[k]) && stageSeconds[k] > 0.0)
            value = 100.0 * stageSeconds[k] / blockTime;

        const float m = mean[(size_t) k].load (kRelaxed);
        mean[(size_t) k].store ((float) (m + (value - m) * a), kRelaxed);
        if ((float) value > worst[(size_t) k].load (kRelaxed))
            worst[(size_t) k].store ((float) value, kRelaxed);
    }

    if (total > 100.0)
        overruns.fetch_add (1, kRelaxed);

    pendingMax = std::max (pendingMax, (float) total);
    pendingSamples += numSamples;

    // A host may claim any finite rate: the step is bounded before the conversion, low enough
    // that the samples counted toward it stay within an int.
    const int step = (int) std::clamp (0.1 * rate, 1.0, kMaxStep);
    if (pendingSamples >= step)
    {
        const int index = (historyIndex.load (kRelaxed) + 1) % kHistory;
        history[(size_t) index].store (pendingMax, kRelaxed);
        historyIndex.store (index, kRelaxed);
        pendingMax = 0.0f;
        // At 48000 Hz a step is 4800 samples, so ten blocks of 512 write one entry and carry 320
        // over. A block spanning several steps still writes one entry.
        pendingSamples = std::min (step - 1, pendingSamples - step);
    }
}
} // namespace tarnwick::appkit
