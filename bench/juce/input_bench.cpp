// The input router's cost per device block: a device with 2, 8 or 64 active inputs, each
// choice kind, steady and while a change ramps, into a stereo processor input.
#include "../Measure.h"
#include "appkit/InputPick.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using tarnwick::appkit::InputChoice;
using tarnwick::appkit::InputPick;

constexpr int kBlock = 256;
// With 256 samples a block, one pass is 5,120,000 samples, about 107 s of audio at 48 kHz.
constexpr int kBlocks = 20000;

struct Case
{
    const char* name;
    int inputs;
    InputChoice choice;
    bool ramping; // the choice flips every block, so every block ramps
};

// Runs five passes through one router and returns the fastest, since interruptions only add time.
// The cost is per sample position, not per channel: a pass's time is divided by blocks times block
// length, whatever the number of inputs.
double nsPerSample (const Case& c)
{
    std::vector<std::vector<float>> device ((size_t) c.inputs, std::vector<float> (kBlock));
    for (int ch = 0; ch < c.inputs; ++ch)
        for (int i = 0; i < kBlock; ++i)
            device[(size_t) ch][(size_t) i] = 0.5f * std::sin (0.01f * (float) (i + 37 * ch));
    std::vector<const float*> ins;
    for (auto& d : device)
        ins.push_back (d.data());
    std::vector<float> left (kBlock), right (kBlock);
    float* outs[] = { left.data(), right.data() };

    InputPick router;
    router.word.store (c.choice.toWord());
    router.prepare (48000.0, tarnwick::appkit::lowInputsMask (c.inputs));
    // The same kind with its two inputs swapped: the pair 10 and 40 becomes 40 and 10.
    const InputChoice other { c.choice.kind, c.choice.second, c.choice.first };

    std::vector<double> runs;
    float sink = 0.0f;
    for (int pass = 0; pass < 5; ++pass)
    {
        const double t0 = solvane::bench::threadSeconds();
        for (int b = 0; b < kBlocks; ++b)
        {
            // Even blocks take the swapped choice, odd ones the original. The block count is even,
            // so a pass ends on the original and the next pass's first block is a change too.
            if (c.ramping)
                router.word.store ((b % 2 == 0 ? other : c.choice).toWord());
            router.process (ins.data(), (int) ins.size(), outs, 2, kBlock);
            // The sum is tested after the passes, so the compiler cannot drop the routing as
            // unused work.
            sink += left[(size_t) (b % kBlock)];
        }
        runs.push_back ((solvane::bench::threadSeconds() - t0) * 1e9 / ((double) kBlocks * kBlock));
    }
    if (sink == 12345.0f)
        std::printf ("%f\n", (double) sink);
    return solvane::bench::quantile (runs, 0.0);
}
} // namespace

int main()
{
    solvane::bench::pinToOneCore();
    constexpr auto S = InputChoice::kSingle, M = InputChoice::kSummed, P = InputChoice::kPair;
    // Input indices count from 0, so 63 is the last of 64. The last two cases differ only in
    // ramping, so comparing them gives the ramp's cost.
    const Case cases[] = {
        { "2 inputs, single", 2, { S, 0, 0 }, false },
        { "2 inputs, stereo pair", 2, { P, 0, 1 }, false },
        { "8 inputs, summed", 8, { M, 2, 5 }, false },
        { "64 inputs, single", 64, { S, 63, 0 }, false },
        { "64 inputs, stereo pair", 64, { P, 10, 40 }, false },
        { "64 inputs, pair ramping every block", 64, { P, 10, 40 }, true },
    };
    std::printf ("input router, %d-sample blocks into 2 channels, best of 5 passes of %d blocks\n", kBlock, kBlocks);
    for (const auto& c : cases)
        std::printf ("  %-38s %6.2f ns per sample\n", c.name, nsPerSample (c));
    return 0;
}
