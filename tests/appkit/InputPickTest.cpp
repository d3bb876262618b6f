// The router through a fake device block: which inputs reach which processor channels, the
// 20 ms ramps when the choice changes, and the peak meters.
#include <gtest/gtest.h>

#include "appkit/InputPick.h"

#include <cmath>
#include <vector>

namespace solvane::tests
{
using tarnwick::appkit::InputChoice;
using tarnwick::appkit::InputPick;

namespace
{
constexpr auto S = InputChoice::kSingle, M = InputChoice::kSummed, P = InputChoice::kPair;

// Device channel c carries the constant (c + 1) / 100 unless a block says otherwise; only the
// channels of the active mask are passed, in ascending order, as a device does.
struct FakeBlock
{
    FakeBlock (std::uint64_t activeMask, int samples, int processorChannels)
        : numSamples (samples)
    {
        for (int c = 0; c < 64; ++c)
            if ((activeMask >> c) & 1u)
                device.emplace_back ((size_t) samples, (float) (c + 1) / 100.0f);
        picked.assign ((size_t) processorChannels, std::vector<float> ((size_t) samples, -9.0f));
    }

    void run (InputPick& router)
    {
        std::vector<const float*> ins;
        for (auto& ch : device)
            ins.push_back (ch.data());
        std::vector<float*> outs;
        for (auto& ch : picked)
            outs.push_back (ch.data());
        router.process (ins.data(), (int) ins.size(), outs.data(), (int) outs.size(), numSamples);
    }

    int numSamples;
    std::vector<std::vector<float>> device, picked;
};

// A router for 48 kHz on these inputs, already at `choice`.
void start (InputPick& router, InputChoice choice, std::uint64_t activeMask)
{
    router.word.store (choice.toWord());
    router.prepare (48000.0, activeMask);
}

float dc (int channel) { return (float) (channel + 1) / 100.0f; }
} // namespace

TEST (InputPick, RoutesEachKindToTheProcessorChannels)
{
    struct Case
    {
        const char* name;
        InputChoice choice;
        std::uint64_t active;
        int channels;
        std::vector<float> expected; // per processor channel
    };
    const Case cases[] = {
        { "single on both sides", { S, 2, 0 }, 0xf, 2, { dc (2), dc (2) } },
        { "summed at half gain", { M, 0, 3 }, 0xf, 2, { 0.5f * (dc (0) + dc (3)), 0.5f * (dc (0) + dc (3)) } },
        { "summed with itself", { M, 1, 1 }, 0xf, 2, { dc (1), dc (1) } },
        { "stereo pair", { P, 3, 1 }, 0xf, 2, { dc (3), dc (1) } },
        { "pair into one channel plays the left", { P, 3, 1 }, 0xf, 1, { dc (3) } },
        { "single into four channels", { S, 1, 0 }, 0xf, 4, { dc (1), dc (1), dc (1), dc (1) } },
        { "pair leaves further channels silent", { P, 0, 1 }, 0xf, 3, { dc (0), dc (1), 0.0f } },
        // Channel 5 is the second pointer of a device with channels 2 and 5 active.
        { "sparse active inputs", { P, 5, 2 }, 0x24, 2, { dc (5), dc (2) } },
        { "inactive input is silence", { S, 6, 0 }, 0xf, 2, { 0.0f, 0.0f } },
        { "input 64", { S, 63, 0 }, 1ull << 63, 2, { dc (63), dc (63) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InputPick router;
        start (router, c.choice, c.active);
        FakeBlock block (c.active, 64, c.channels);
        block.run (router);
        for (int ch = 0; ch < c.channels; ++ch)
            for (float x : block.picked[(size_t) ch])
                ASSERT_FLOAT_EQ (x, c.expected[(size_t) ch]) << "channel " << ch;
    }
}

TEST (InputPick, ChangesRampLinearlyOverTwentyMilliseconds)
{
    InputPick router;
    start (router, { S, 0, 0 }, 0x3);
    EXPECT_FLOAT_EQ (router.step, 1.0f / 960.0f);

    // After prepare the gains sit at their targets: no ramp on a device start.
    EXPECT_EQ (router.rampLeft, 0);
    EXPECT_EQ (router.current[0][0], 1.0f);

    router.word.store (InputChoice { S, 1, 0 }.toWord());

    // Inputs 1 and 2 as 1.0 and 0.0 show the gain of input 1 in the output; the next blocks,
    // with 0 and 1, the gain of input 2.
    std::vector<float> left;
    auto runBlock = [&] (int n, float in1, float in2)
    {
        FakeBlock block (0x3, n, 2);
        std::fill (block.device[0].begin(), block.device[0].end(), in1);
        std::fill (block.device[1].begin(), block.device[1].end(), in2);
        block.run (router);
        left.insert (left.end(), block.picked[0].begin(), block.picked[0].end());
    };

    runBlock (480, 1.0f, 0.0f);
    EXPECT_EQ (router.rampLeft, 962 - 480);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (left[(size_t) i], 1.0f - (float) (i + 1) / 960.0f, 1e-5f) << "sample " << i;

    left.clear();
    runBlock (479, 0.0f, 1.0f);
    for (int i = 0; i < 479; ++i)
        ASSERT_NEAR (left[(size_t) i], (float) (480 + i + 1) / 960.0f, 1e-5f) << "sample " << 480 + i;
    EXPECT_EQ (router.rampLeft, 3);
    EXPECT_NE (router.current, router.target); // not yet exact

    left.clear();
    runBlock (3, 0.0f, 1.0f);
    EXPECT_EQ (router.rampLeft, 0);
    EXPECT_EQ (router.current, router.target); // exact after 962 samples
    EXPECT_EQ (router.current[0][0], 0.0f);
    EXPECT_EQ (router.current[1][1], 1.0f);
    EXPECT_EQ (left.back(), 1.0f);
}

TEST (InputPick, RampsMoveGainsOfSilentInputsAndMissingOutputs)
{
    // Input 4 is not active: nothing plays from it, yet its gain ramps.
    InputPick router;
    start (router, { S, 0, 0 }, 0x3);
    router.word.store (InputChoice { S, 4, 0 }.toWord());
    FakeBlock block (0x3, 480, 1); // one processor channel: buses 1 and 2 have no output
    block.run (router);
    for (float x : block.picked[0])
        ASSERT_LE (x, dc (0));
    EXPECT_NEAR (router.current[0][4], 0.5f, 1e-5f);
    EXPECT_NEAR (router.current[1][4], 0.5f, 1e-5f); // moved by the whole block at once
    EXPECT_NEAR (router.current[1][0], 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (block.picked[0].back(), dc (0) * router.current[0][0]);
}

TEST (InputPick, PeaksTakeEachActiveInputsLargestFiniteSample)
{
    InputPick router;
    start (router, { S, 0, 0 }, 0x2d); // channels 0, 2, 3, 5
    FakeBlock block (0x2d, 32, 2);
    block.device[1][7] = -0.75f;                                  // channel 2
    block.device[2][3] = std::numeric_limits<float>::infinity();  // channel 3
    block.device[3][9] = std::numeric_limits<float>::quiet_NaN(); // channel 5
    block.run (router);

    EXPECT_FLOAT_EQ (router.peaks[0].load(), dc (0));
    EXPECT_FLOAT_EQ (router.peaks[1].load(), 0.0f); // inactive
    EXPECT_FLOAT_EQ (router.peaks[2].load(), 0.75f);
    EXPECT_FLOAT_EQ (router.peaks[3].load(), dc (3));
    EXPECT_FLOAT_EQ (router.peaks[5].load(), dc (5));

    // A peak only grows until it is taken; then it starts again from the next block.
    FakeBlock quieter (0x2d, 32, 2);
    quieter.run (router);
    EXPECT_FLOAT_EQ (router.peaks[2].exchange (0.0f), 0.75f);
    quieter.run (router);
    EXPECT_FLOAT_EQ (router.peaks[2].load(), dc (2));

    // Zero samples change nothing.
    FakeBlock empty (0x2d, 0, 2);
    router.peaks[0].store (0.0f);
    empty.run (router);
    EXPECT_EQ (router.peaks[0].load(), 0.0f);
}
} // namespace solvane::tests
