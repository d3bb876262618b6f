#pragma once
// The sky's one random generator: 32-bit xorshift (13, 17, 5), and its draw as a float.
#include <cstdint>

namespace solvane::sky
{
// Advances the state and returns it.
inline std::uint32_t xorshift32 (std::uint32_t& state)
{
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// A draw's upper 24 bits as a float in [0, 1).
inline float unitOf (std::uint32_t r)
{
    return static_cast<float> (r >> 8) * (1.0f / 16777216.0f);
}
} // namespace solvane::sky
