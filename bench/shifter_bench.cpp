// Pitch shifter micro-benchmark: one mono shifter at 48 kHz in blocks of 64,
// as the engine runs it, over 60 s of noise per interval. Prints the cost per
// sample and a hash of the output bits (equal hashes mean identical output).
#include "engine/PitchShifter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int main (int argc, char** argv)
{
    // An optional argument picks one interval (for profiling).
    std::vector<float> intervals = { 0.0f, 12.0f, 7.0f, 19.0f, 24.0f, -12.0f, -5.0f };
    if (argc > 1)
        intervals = { static_cast<float> (std::atof (argv[1])) };

    const double rate = 48000.0;
    const int seconds = 60;
    const int total = static_cast<int> (rate) * seconds;

    std::vector<float> input (static_cast<size_t> (total));
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (auto& x : input)
        x = dist (rng);

    std::printf ("%-10s %12s %14s %18s\n", "semitones", "ns/sample", "x real time", "output hash");
    for (float semitones : intervals)
    {
        // Best of three runs: the machine may be shared.
        double bestSecs = 1e30;
        uint64_t hash = 0;
        for (int run = 0; run < 3; ++run)
        {
            tarnwick::pitch::PitchShifter shifter;
            shifter.prepare (rate, 64, 1);
            shifter.setSemitones (semitones);
            std::vector<float> block (64);
            hash = 1469598103934665603ull;

            const auto start = std::chrono::steady_clock::now();
            for (int at = 0; at < total; at += 64)
            {
                const int n = std::min (64, total - at);
                std::copy (input.begin() + at, input.begin() + at + n, block.begin());
                float* p = block.data();
                shifter.process (&p, 1, n);
                for (int i = 0; i < n; ++i)
                {
                    uint32_t bits;
                    std::memcpy (&bits, &block[static_cast<size_t> (i)], sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
            }
            bestSecs = std::min (bestSecs, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
        std::printf ("%-10.1f %12.2f %14.0f %18llx\n", semitones, bestSecs * 1e9 / total, seconds / bestSecs,
                     static_cast<unsigned long long> (hash));
    }
    return 0;
}
