#include "processor/LoadMeter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::appkit
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

LoadMeter::LoadMeter (int stages)
    : stageCount (std::clamp (stages, 0, kMaxStages))
{
}

void LoadMeter::prepare (double rate, int preparedBlockSize)
{
    sampleRate.store (std::isfinite (rate) && rate > 0.0 ? rate : 0.0, relaxed);
    blockSize.store (preparedBlockSize, relaxed);
    pendingMax = 0.0f;
    pendingSamples = 0;
}

void LoadMeter::block (const double* stageSeconds, double wallSeconds, int numSamples) noexcept
{
    const double rate = sampleRate.load (relaxed);
    if (! std::isfinite (wallSeconds) || wallSeconds < 0.0 || numSamples <= 0 || ! (rate > 0.0))
        return;

    const double blockTime = numSamples / rate;
    const double total = 100.0 * wallSeconds / blockTime;
    const double a = std::min (blockTime, 1.0);

    for (int k = 0; k <= stageCount; ++k)
    {
        double value = 0.0;
        if (k == stageCount)
            value = total;
        else if (stageSeconds != nullptr && std::isfinite (stageSeconds[k]) && stageSeconds[k] > 0.0)
            value = 100.0 * stageSeconds[k] / blockTime;

        const float m = mean[(size_t) k].load (relaxed);
        mean[(size_t) k].store ((float) (m + (value - m) * a), relaxed);
        if ((float) value > worst[(size_t) k].load (relaxed))
            worst[(size_t) k].store ((float) value, relaxed);
    }

    if (total > 100.0)
        overruns.fetch_add (1, relaxed);

    pendingMax = std::max (pendingMax, (float) total);
    pendingSamples += numSamples;

    const int step = std::max (1, (int) (0.1 * rate));
    if (pendingSamples >= step)
    {
        const int index = (historyIndex.load (relaxed) + 1) % kHistory;
        history[(size_t) index].store (pendingMax, relaxed);
        historyIndex.store (index, relaxed);
        pendingMax = 0.0f;
        pendingSamples = std::min (step - 1, pendingSamples - step);
    }
}
} // namespace tarnwick::appkit
