#pragma once

#include <cmath>
#include <cstdint>

namespace tarnwick::space::engines {

// The smallest power of two that is at least n: the size of a masked delay line.
inline uint32_t powerOfTwoAtLeast(double n)
{
    uint32_t size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

// Values below 1e-15 in magnitude are stored as 0 in every line and state.
inline float flushTiny(float v)
{
    return std::fabs(v) < 1e-15f ? 0.0f : v;
}

} // namespace tarnwick::space::engines
