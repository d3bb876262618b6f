#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace tarnwick::appkit
{
// How much of each audio block's real-time budget the processor spends, per stage and in total,
// in percent of the block's duration. Fed once per block on the audio thread; every figure that
// another thread reads is its own relaxed atomic, so a reader may mix two consecutive blocks.
class LoadMeter
{
public:
    static constexpr int kMaxStages = 8;
    static constexpr int kHistory = 120;

    explicit LoadMeter (int stages);

    // Owner's prepare, while no block runs: rate (0 when not a positive finite number), the
    // prepared block size, and a fresh tenth-of-a-second collection.
    void prepare (double rate, int preparedBlockSize);

    // One block: stageSeconds holds stageCount durations or is null.
    void block (const double* stageSeconds, double wallSeconds, int numSamples) noexcept;

    const int stageCount;
    std::array<std::atomic<float>, kMaxStages + 1> mean {};
    std::array<std::atomic<float>, kMaxStages + 1> worst {};
    std::atomic<int> overruns { 0 };
    std::array<std::atomic<float>, kHistory> history {};
    std::atomic<int> historyIndex { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };

    // The total's load (index stageCount of mean).
    float total() const noexcept { return mean[(std::size_t) stageCount].load (std::memory_order_relaxed); }

private:
    float pendingMax = 0.0f;
    int pendingSamples = 0;
};
} // namespace tarnwick::appkit
