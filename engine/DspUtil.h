#pragma once

#include <cmath>
#include <cstdint>

namespace tarnwick::space::engines
{

// The smallest power of two that is at least n: the size of a masked delay line.
inline uint32_t powerOfTwoAtLeast (double n)
{
    uint32_t size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

// Values below 1e-15 in magnitude are stored as 0 in every line and state.
inline float flushTiny (float v)
{
    return std::fabs (v) < 1e-15f ? 0.0f : v;
}

// dst = src with values below 1e-15 stored as 0 (the two must not overlap).
inline void flushCopy (float* __restrict dst, const float* __restrict src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float v = src[i];
        dst[i] = std::fabs (v) < 1e-15f ? 0.0f : v;
    }
}

} // namespace tarnwick::space::engines
