// A/B speed of two builds of the chain in one process: each build is a shared library
// (see AbChain.h) loaded with its symbols kept to itself, both run the same input in
// alternating rounds on one pinned core, and the ratio of their thread CPU times is taken
// per pair of rounds. Prints for each setting the speed-up (the geometric mean of the median
// ratios of two halves, in which the two chains were made in either order: where each lies in
// memory moves the ratio by a few percent either way), the spread of all the ratios, the two
// halves' medians, and whether the two builds' output bits are the same.
// Usage: ab_bench BASE.so NEW.so [seconds per round (0.5)] [pairs (400)] [setting]
// (bench/ab.sh builds both libraries and runs this.)
#include "AbChain.h"
#include "bench/ChainRuns.h"
#include "bench/Measure.h"

#include <dlfcn.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Build
{
    std::string name;
    void* handle = nullptr;
    void* (*create)() = nullptr;
    void (*destroy) (void*) = nullptr;
    void (*prepare) (void*, double, int) = nullptr;
    void (*process) (void*, const AbParams*, float*, float*, int) = nullptr;
    float (*wetRms) (const void*) = nullptr;
};

template<typename F>
bool find (void* handle, const char* symbol, F& f)
{
    f = reinterpret_cast<F> (dlsym (handle, symbol));
    return f != nullptr;
}

bool load (const char* path, Build& b)
{
    b.name = path;
    const auto slash = b.name.find_last_of ('/');
    if (slash != std::string::npos)
        b.name = b.name.substr (slash + 1);
    if (b.name.size() > 3 && b.name.compare (b.name.size() - 3, 3, ".so") == 0)
        b.name.resize (b.name.size() - 3);
    // Local binding: neither library's symbols can stand in for the other's.
    b.handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (b.handle == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return false;
    }
    return find (b.handle, "abCreate", b.create) && find (b.handle, "abDestroy", b.destroy)
           && find (b.handle, "abPrepare", b.prepare) && find (b.handle, "abProcess", b.process)
           && find (b.handle, "abWetRms", b.wetRms);
}

AbParams flat (const tarnwick::space::solvane::ChainParams& p)
{
    return { p.amount, p.interval, p.decay, p.tone, p.mix, p.output, p.predelay, p.bloom,
             p.density, p.mod, p.lowcut, p.voiceB, p.voiceBLevel, p.duck, p.freeze, p.bypass };
}

struct Input
{
    std::vector<float> left, right;
};

// One build's chain playing the input on and on, a stretch at a time.
class Player
{
public:
    Player (const Build& b, const solvane::bench::ChainSetting& s, const Input& i)
        : build (b),
          setting (s),
          in (i),
          chain (b.create()),
          params (flat (s.params))
    {
        restart();
    }
    ~Player() { build.destroy (chain); }
    Player (const Player&) = delete;
    Player& operator= (const Player&) = delete;

    void restart()
    {
        build.prepare (chain, kRate, kBlock);
        at = 0;
    }

    // The next `samples` of the input (from its start again after its end). Returns the CPU
    // seconds taken; with `hash` given it also folds the output bits into it.
    double play (size_t samples, uint64_t* hash)
    {
        const size_t total = in.left.size();
        float sink = 0.0f;
        const double t0 = solvane::bench::threadSeconds();
        for (size_t done = 0; done < samples;)
        {
            if (at == total)
                at = 0;
            const int n = static_cast<int> (std::min ({ samples - done, total - at, static_cast<size_t> (kBlock) }));
            std::copy_n (in.left.data() + at, n, l);
            std::copy_n (in.right.data() + at, n, r);
            params.freeze = solvane::bench::freezeAt (setting, at, kRate) ? 1 : 0;
            build.process (chain, &params, l, r, n);
            sink += build.wetRms (chain);
            if (hash != nullptr)
                for (int i = 0; i < n; ++i)
                    for (const float v : { l[i], r[i] })
                    {
                        uint32_t bits;
                        std::memcpy (&bits, &v, sizeof bits);
                        *hash = (*hash ^ bits) * 1099511628211ull;
                    }
            done += static_cast<size_t> (n);
            at += static_cast<size_t> (n);
        }
        const double spent = solvane::bench::threadSeconds() - t0;
        if (sink == 12345.0f)
            std::printf (" ");
        return spent;
    }

private:
    const Build& build;
    const solvane::bench::ChainSetting& setting;
    const Input& in;
    void* chain;
    AbParams params;
    size_t at = 0;
    float l[kBlock] {}, r[kBlock] {};
};

} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s BASE.so NEW.so [seconds per round] [pairs] [setting]\n", argv[0]);
        return 2;
    }
    Build base, fresh;
    if (! load (argv[1], base) || ! load (argv[2], fresh))
        return 1;
    const double seconds = argc > 3 ? std::max (0.05, std::atof (argv[3])) : 0.5;
    const int pairs = argc > 4 ? std::max (1, std::atoi (argv[4])) : 400;
    const std::string only = argc > 5 ? argv[5] : "";

    using solvane::bench::quantile;
    _mm_setcsr (_mm_getcsr() | 0x8040); // flush to zero, denormals are zero, as a host runs
    const int cpu = solvane::bench::pinToOneCore();

    Input in;
    in.left.resize (static_cast<size_t> (60.0 * kRate));
    in.right.resize (in.left.size());
    solvane::bench::bursts (in.left, in.right, kRate);

    std::printf ("A/B of the chain, %s against %s: 48 kHz, blocks of %d, 60 s of noise bursts played on,\n"
                 "%.2f s a round, %d pairs of rounds in alternating order on cpu %d, FTZ/DAZ on, thread CPU time\n",
                 fresh.name.c_str(), base.name.c_str(), kBlock, seconds, pairs, cpu);
    std::printf ("%-11s %9s %9s %8s %17s %17s %6s %15s\n", "setting", "base ns", "new ns", "speed-up", "quartiles",
                 "range", "bits", "halves");
    for (const auto& setting : solvane::bench::chainSettings())
    {
        if (! only.empty() && std::string (setting.name).rfind (only, 0) != 0)
            continue;
        // First the whole input once from silence, untimed: compares the output bits.
        uint64_t hashA = 14695981039346656037ull, hashB = hashA;
        {
            Player a (base, setting, in), b (fresh, setting, in);
            a.play (in.left.size(), &hashA);
            b.play (in.left.size(), &hashB);
        }

        // Then short stretches, the two builds one after the other on the same stretch: a
        // pair's two runs see nearly the same machine. Half of the pairs run with the two
        // chains made in the other order, so that where each lies in memory favours neither.
        const size_t stretch = static_cast<size_t> (seconds * kRate);
        std::vector<double> ratios, timesA, timesB, halves[2];
        for (int half = 0; half < 2; ++half)
        {
            std::unique_ptr<Player> a, b;
            if (half == 0)
            {
                a = std::make_unique<Player> (base, setting, in);
                b = std::make_unique<Player> (fresh, setting, in);
            }
            else
            {
                b = std::make_unique<Player> (fresh, setting, in);
                a = std::make_unique<Player> (base, setting, in);
            }
            for (int k = 0; k < (pairs + 1 - half) / 2; ++k)
            {
                double ta, tb;
                if (k % 2 == 0)
                {
                    ta = a->play (stretch, nullptr);
                    tb = b->play (stretch, nullptr);
                }
                else
                {
                    tb = b->play (stretch, nullptr);
                    ta = a->play (stretch, nullptr);
                }
                timesA.push_back (ta);
                timesB.push_back (tb);
                ratios.push_back (ta / tb);
                halves[half].push_back (ta / tb);
            }
        }

        const double perSample = 1e9 / static_cast<double> (stretch);
        std::printf ("%-11s %9.2f %9.2f %7.3fx %8.3f..%-8.3f %8.3f..%-8.3f %6s %7.3f %7.3f\n", setting.name,
                     quantile (timesA, 0.5) * perSample, quantile (timesB, 0.5) * perSample,
                     std::sqrt (quantile (halves[0], 0.5) * quantile (halves[1], 0.5)), quantile (ratios, 0.25),
                     quantile (ratios, 0.75), quantile (ratios, 0.0), quantile (ratios, 1.0), hashA == hashB ? "same" : "DIFFER",
                     quantile (halves[0], 0.5), quantile (halves[1], 0.5));
        std::fflush (stdout);
    }
    return 0;
}
