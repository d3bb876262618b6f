// A host that prepares the processor at a rate that is no rate (0, below 0, not finite) or one
// beyond any audio interface still gets finite output with the dry signal in it.
#include "ProcessorFixture.h"
#include "support/AllocationCounter.h"

#include <cstring>
#include <limits>

namespace solvane::tests
{
TEST_F (ProcessorFixture, UnusableHostRatesGiveFiniteOutput)
{
    const double rates[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (const double rate : rates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
        proc->prepareToPlay (rate, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> b (2, 256);
            fill (b, block + 1);
            proc->processBlock (b, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (c, i))) << "block " << block << " channel " << c << " sample " << i;
            if (block == 0)
            {
                EXPECT_GT (b.getMagnitude (0, 256), 0.0f); // the dry signal
            }
        }
    }
}

using tarnwick::space::solvane::Chain;

TEST_F (ProcessorFixture, HostRatesBeyondAnyInterfacePrepareAsTheDefaultRateWithTheDryPathIntact)
{
    struct Case
    {
        double rate;
        bool usable;
    };
    // In this order, so that a processor that takes a rate beyond the limit fails at the first
    // one, before it would size its delay lines for a terabyte.
    const std::vector<Case> cases {
        { 44100.0, true },
        { 192000.0, true },
        { Chain::kMaxSampleRate, true },
        { Chain::kMaxSampleRate + 1.0, false },
        { 1.0e9, false },
        { 1.0e12, false },
        { std::numeric_limits<double>::max(), false },
        { 0.0, false },
        { -48000.0, false },
        { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
    };
    // A fresh processor's first prepare (a later one keeps what an earlier one allocated).
    auto largestInPrepare = [this] (double rate)
    {
        proc = std::make_unique<SolvaneProcessor>();
        AllocationCounter counter;
        proc->prepareToPlay (rate, 256);
        return counter.largest();
    };
    const std::size_t atDefault = largestInPrepare (48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate));
        const std::size_t largest = largestInPrepare (c.rate);
        if (! c.usable)
        {
            ASSERT_EQ (largest, atDefault);
        }
        else if (c.rate > 48000.0)
        {
            ASSERT_GT (largest, atDefault); // the rate is in use: the delay lines grow with it
        }

        // Dry only: the input comes back bit for bit.
        set ("mix", 0.0f);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> b (2, 256), in (2, 256);
            fill (in, block + 1);
            b.makeCopyOf (in);
            proc->processBlock (b, midi);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (std::memcmp (b.getReadPointer (ch), in.getReadPointer (ch), sizeof (float) * 256), 0)
                    << "block " << block << " channel " << ch;
        }
    }
}
} // namespace solvane::tests
