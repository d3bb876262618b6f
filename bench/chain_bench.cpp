// Speed of the whole chain: 60 s of noise bursts with silent gaps, at the
// default settings and at the heaviest ones, for two sample rates and three
// block sizes, under flush-to-zero. Prints the real-time factor and the time
// per stereo sample. Usage: chain_bench [seconds] [repeats] [defaults|worst]

#include "bench/ChainRuns.h"
#include "engine/Chain.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using tarnwick::space::solvane::Chain;
using tarnwick::space::solvane::ChainParams;

namespace
{

double runOnce (const solvane::bench::ChainSetting& setting, double rate, int block, const std::vector<float>& inL,
                const std::vector<float>& inR)
{
    auto chain = std::make_unique<Chain>();
    chain->prepare (rate, block);
    std::vector<float> l (static_cast<size_t> (block)), r (static_cast<size_t> (block));
    const size_t total = inL.size();
    ChainParams p = setting.params;
    volatile float sink = 0.0f;

    const auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < total;)
    {
        const int n = static_cast<int> (std::min (total - done, static_cast<size_t> (block)));
        std::copy_n (inL.data() + done, n, l.data());
        std::copy_n (inR.data() + done, n, r.data());
        p.freeze = solvane::bench::freezeAt (setting, done, rate);
        chain->process (p, l.data(), r.data(), n);
        sink = sink + l[0] + chain->readings().wetRms;
        done += static_cast<size_t> (n);
    }
    const auto end = std::chrono::steady_clock::now();
    (void) sink;
    return std::chrono::duration<double> (end - start).count();
}

} // namespace

int main (int argc, char** argv)
{
    // Flush denormals to zero and treat denormal inputs as zero, as an audio host does.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;
    const int repeats = argc > 2 ? std::max (1, std::atoi (argv[2])) : 1;
    const std::string only = argc > 3 ? argv[3] : "";

    const auto settings = solvane::bench::chainSettings();
    const double rates[] = { 48000.0, 96000.0 };
    const int blocks[] = { 512, 64, 100 };

    std::printf ("chain: %.0f s of noise bursts, FTZ/DAZ on, best of %d\n", seconds, repeats);
    std::printf ("%-11s %7s %6s %12s %14s\n", "setting", "rate", "block", "x real time", "ns per sample");
    for (const double rate : rates)
    {
        const size_t total = static_cast<size_t> (seconds * rate);
        std::vector<float> inL (total), inR (total);
        solvane::bench::bursts (inL, inR, rate);
        for (const solvane::bench::ChainSetting& setting : settings)
            for (const int block : blocks)
            {
                if (! only.empty() && std::string (setting.name).rfind (only, 0) != 0)
                    continue;
                double best = 1e300;
                for (int i = 0; i < repeats; ++i)
                    best = std::min (best, runOnce (setting, rate, block, inL, inR));
                std::printf ("%-11s %7.0f %6d %12.1f %14.2f\n", setting.name, rate, block, seconds / best,
                             best * 1e9 / static_cast<double> (total));
                std::fflush (stdout);
            }
    }
    return 0;
}
