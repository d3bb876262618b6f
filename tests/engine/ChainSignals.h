#pragma once

// Signals and a block runner shared by the chain's tests.

#include "engine/Chain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace solvane::tests
{
using tarnwick::space::solvane::Chain;
using tarnwick::space::solvane::ChainParams;

// Deterministic white noise, uniform in -amp..amp.
inline std::vector<float> noise (size_t n, float amp, uint32_t seed)
{
    std::vector<float> v (n);
    uint32_t s = seed != 0 ? seed : 1u;
    for (float& x : v)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        x = amp * (static_cast<float> (s >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// A square wave of constant magnitude amp.
inline std::vector<float> square (size_t n, float amp, int period)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (static_cast<int> (i) % period) < period / 2 ? amp : -amp;
    return v;
}

// Runs the chain over whole buffers in calls of at most `call` samples;
// right null means mono. Returns the readings of the last call.
inline Chain::Readings run (Chain& chain, const ChainParams& p, float* left, float* right, size_t n, int call)
{
    for (size_t done = 0; done < n;)
    {
        const int len = static_cast<int> (std::min (n - done, static_cast<size_t> (call)));
        chain.process (p, left + done, right != nullptr ? right + done : nullptr, len);
        done += static_cast<size_t> (len);
    }
    return chain.readings();
}

inline double rms (const float* v, size_t n)
{
    double s = 0.0;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<double> (v[i]) * v[i];
    return n > 0 ? std::sqrt (s / static_cast<double> (n)) : 0.0;
}

inline uint32_t bits (float v)
{
    uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

} // namespace solvane::tests
