// Offline speed of the feedback engine on one thread: 48 kHz stereo, 60 s of noise
// bursts with silent gaps, in blocks of 512 and 64, at the product's defaults and at a
// worst case. Prints the real-time factor, ns per stereo sample, and the cost of the
// silent stretches against the playing ones. Denormals are flushed as in a host.
#include "bench/Measure.h"
#include "engine/SolvaneEngine.h"
#include "tests/support/EngineCases.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tarnwick::space::engines;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kSeconds = 60;
constexpr int kStretch = 2 * 48000; // bursts and gaps of 2 s each
constexpr int kRepeats = 3;

struct Setup : solvane::tests::EngineSetting
{
    const char* name;
};

struct Result
{
    double total = 0.0, playing = 0.0, silent = 0.0; // CPU seconds
};

Result runOnce (const Setup& setup, int block, const std::vector<float>& inL, const std::vector<float>& inR)
{
    static Solvane engine;
    engine.prepare (kRate);
    engine.setKnobs (setup.knobs, setup.decay, setup.own, true);
    engine.reset();

    std::vector<float> outL (block), outR (block);
    const int n = static_cast<int> (inL.size());
    Result r;
    float sink = 0.0f;
    for (int start = 0; start < n; start += kStretch)
    {
        const int end = std::min (n, start + kStretch);
        const double t0 = solvane::bench::threadSeconds();
        for (int i = start; i < end; i += block)
        {
            const int len = std::min (block, end - i);
            engine.run (inL.data() + i, inR.data() + i, outL.data(), outR.data(), len);
            sink += outL[0];
        }
        const double dt = solvane::bench::threadSeconds() - t0;
        r.total += dt;
        ((start / kStretch) % 2 == 0 ? r.playing : r.silent) += dt;
    }
    if (sink == 12345.0f)
        std::printf (" ");
    return r;
}

} // namespace

int main (int argc, char** argv)
{
    // Optional filter for profiling: a setting name ("defaults", "worst") and a block size.
    const std::string only = argc > 1 ? argv[1] : "";
    const int onlyBlock = argc > 2 ? std::atoi (argv[2]) : 0;

    _mm_setcsr (_mm_getcsr() | 0x8040); // flush to zero, denormals are zero

    const int n = kSeconds * static_cast<int> (kRate);
    std::vector<float> inL (n, 0.0f), inR (n, 0.0f);
    uint32_t state = 0x1234567u;
    for (int i = 0; i < n; ++i)
    {
        if ((i / kStretch) % 2 != 0)
            continue;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        inL[i] = 0.5f * (static_cast<float> (state) / 4294967296.0f - 0.5f);
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        inR[i] = 0.5f * (static_cast<float> (state) / 4294967296.0f - 0.5f);
    }

    std::printf ("engine: %d s of 48 kHz stereo, 2 s noise bursts and 2 s gaps, best of %d runs, one thread\n",
                 kSeconds, kRepeats);
    std::printf ("%-11s %6s %10s %10s %12s %12s\n", "setting", "block", "x realtime", "ns/sample",
                 "playing ns", "silent ns");
    const double playingSamples = n / 2.0, silentSamples = n / 2.0;
    for (const Setup& setup : { Setup { { solvane::tests::engineDefaults() }, "defaults" },
                                Setup { { solvane::tests::engineWorstCase() }, "worst case" } })
        for (int block : { 512, 64 })
        {
            if ((! only.empty() && std::string (setup.name).rfind (only, 0) != 0) || (onlyBlock != 0 && block != onlyBlock))
                continue;
            Result best;
            best.total = 1e30;
            for (int k = 0; k < kRepeats; ++k)
            {
                const Result r = runOnce (setup, block, inL, inR);
                if (r.total < best.total)
                    best = r;
            }
            std::printf ("%-11s %6d %10.1f %10.2f %12.2f %12.2f\n", setup.name, block, kSeconds / best.total,
                         1e9 * best.total / n, 1e9 * best.playing / playingSamples,
                         1e9 * best.silent / silentSamples);
        }
    return 0;
}
