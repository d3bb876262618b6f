// A host that prepares the processor at a rate that is no rate (0, below 0, not finite) still
// gets finite output with the dry signal in it.
#include "ProcessorFixture.h"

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
} // namespace solvane::tests
