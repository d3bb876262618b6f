// What the chain benchmarks play: 400 ms noise bursts at -12 dBFS with 600 ms gaps, at the
// default settings and at the worst case (which also toggles freeze every 2 s).
#pragma once

#include "engine/ChainParams.h"
#include "tests/support/EngineCases.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace solvane::bench
{

struct ChainSetting
{
    const char* name;
    tarnwick::space::solvane::ChainParams params;
    bool toggleFreeze; // every 2 s
};

inline std::vector<ChainSetting> chainSettings()
{
    return { { "defaults", tarnwick::space::solvane::ChainParams {}, false },
             { "worst case", solvane::tests::chainWorstCase(), true } };
}

// The freeze switch of a setting for the block that starts at sample `at`.
inline bool freezeAt (const ChainSetting& setting, size_t at, double rate)
{
    return setting.toggleFreeze && (at / static_cast<size_t> (2.0 * rate)) % 2 == 1;
}

// Bursts of 400 ms of noise at -12 dBFS, each followed by 600 ms of silence.
inline void bursts (std::vector<float>& left, std::vector<float>& right, double rate)
{
    uint32_t s = 0x12345678u;
    auto next = [&s]
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float> (s >> 8) / 8388608.0f - 1.0f;
    };
    const size_t period = static_cast<size_t> (rate);
    const size_t burst = static_cast<size_t> (0.4 * rate);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const bool on = i % period < burst;
        left[i] = on ? 0.25f * next() : 0.0f;
        right[i] = on ? 0.25f * next() : 0.0f;
    }
}

} // namespace solvane::bench
