#pragma once

#include "engine/DspConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarnwick::space::engines
{

// A delay line whose size is a power of two, indexed by a running position (which wraps
// at 2^32) masked into it. The positions belong to the owner, who may run several rings
// from one. Allocates only in construction (one sample) and prepare.
class DelayRing
{
public:
    // The smallest power of two that is at least n.
    static uint32_t sizeFor (double n)
    {
        uint32_t size = 1;
        while (size < n)
            size <<= 1;
        return size;
    }

    // Sizes the ring to sizeFor (minimum) samples, all 0.
    void prepare (double minimum)
    {
        buffer.assign (sizeFor (minimum), 0.0f);
        ringMask = static_cast<uint32_t> (buffer.size()) - 1u;
    }

    // Every sample back to 0.
    void clear() { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    uint32_t size() const { return static_cast<uint32_t> (buffer.size()); }
    uint32_t mask() const { return ringMask; }
    float* data() { return buffer.data(); }
    const float* data() const { return buffer.data(); }

    // The sample at a running position.
    float& operator[] (uint32_t at) { return buffer[at & ringMask]; }
    float operator[] (uint32_t at) const { return buffer[at & ringMask]; }

    // m samples from position `from` on, in at most two contiguous runs.
    void read (float* dst, uint32_t from, int m) const
    {
        forRuns (from, m, [&] (uint32_t start, int k, int run)
                 { std::copy (buffer.data() + start, buffer.data() + start + run, dst + k); });
    }

    // m samples stored from position `at` on, as they are.
    void write (uint32_t at, const float* src, int m)
    {
        forRuns (at, m, [&] (uint32_t start, int k, int run)
                 { std::copy (src + k, src + k + run, buffer.data() + start); });
    }

    // The same, with values below kTiny in magnitude stored as 0.
    void writeFlushed (uint32_t at, const float* src, int m)
    {
        forRuns (at, m, [&] (uint32_t start, int k, int run)
                 {
                     float* dst = buffer.data() + start;
                     const float* s = src + k;
                     for (int i = 0; i < run; ++i)
                         dst[i] = std::fabs (s[i]) < kTinyFloat ? 0.0f : s[i]; });
    }

private:
    // Calls f (start index, offset into the run of m, length) for each contiguous stretch.
    template<typename F>
    void forRuns (uint32_t from, int m, F&& f) const
    {
        int k = 0;
        while (k < m)
        {
            const uint32_t start = (from + static_cast<uint32_t> (k)) & ringMask;
            const int run = std::min (m - k, static_cast<int> (ringMask + 1u - start));
            f (start, k, run);
            k += run;
        }
    }

    std::vector<float> buffer = std::vector<float> (1, 0.0f); // one silent sample until prepare
    uint32_t ringMask = 0;
};

} // namespace tarnwick::space::engines
