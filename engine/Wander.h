#pragma once

#include <algorithm>
#include <cstdint>

namespace tarnwick::space::engines
{

// A smooth random source in -1..1: segments of random length between random
// end points, joined by a quintic smoothstep. Restarts identically from its seed.
struct Wander
{
    uint32_t state = 1;
    uint32_t seed = 1;
    double sampleRate = 48000.0;
    double from = 0.0;
    double to = 0.0;
    double minSeconds = 1.0;
    double spanSeconds = 2.0;
    int length = 1;
    int count = 1;

    void restart()
    {
        state = seed;
        from = 0.0;
        to = 0.0;
        length = 1;
        count = 1;
    }

    // The next n values, one per sample, a segment at a time so that the inner loop vectorises.
    void fill (double* out, int n)
    {
        int k = 0;
        while (k < n)
        {
            if (count >= length)
                startSegment();
            const int run = std::max (1, std::min (n - k, length - count));
            const double a = from, span = to - from, len = length;
            const int c0 = count;
            for (int j = 0; j < run; ++j)
            {
                const double t = static_cast<double> (c0 + j) / len;
                out[k + j] = a + span * (t * t * t * (t * (6.0 * t - 15.0) + 10.0));
            }
            count += run;
            k += run;
        }
    }

private:
    void startSegment()
    {
        from = to;
        to = 2.0 * next() / 4294967296.0 - 1.0;
        length = static_cast<int> ((next() / 4294967296.0 * spanSeconds + minSeconds) * sampleRate);
        count = 0;
    }

    double next()
    {
        uint32_t s = state;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        state = s;
        return static_cast<double> (s);
    }
};

} // namespace tarnwick::space::engines
