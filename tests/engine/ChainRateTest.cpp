// A chain prepared at a rate that is no rate (0, below 0, not finite) or one beyond any audio
// interface still plays: it runs at its default rate, the dry path gives the input back, and
// the whole effect stays finite.
#include "ChainSignals.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace solvane::tests
{
namespace
{
constexpr double kUnusableRates[] = { 0.0,
                                      -1.0,
                                      -44100.0,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      Chain::kMaxSampleRate + 1.0,
                                      1e12,
                                      std::numeric_limits<double>::max() };

// The largest single allocation of a chain's prepare at `rate`.
std::size_t largestAllocation (double rate)
{
    Chain chain;
    AllocationCounter counter;
    chain.prepare (rate, 512);
    return counter.largest();
}
} // namespace

TEST (ChainRate, UnusableRatesKeepTheDryPathAndAFiniteCloud)
{
    const std::size_t atDefault = largestAllocation (Chain::kDefaultRate);
    for (const double rate : kUnusableRates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
        // A chain that took such a rate would size its delay lines from it (and not come back
        // from a terabyte's worth): not tried here.
        ASSERT_EQ (Chain::usableRate (rate), Chain::kDefaultRate);
        EXPECT_EQ (largestAllocation (rate), atDefault);
        const std::vector<float> inL = noise (24000, 0.5f, 7), inR = noise (24000, 0.5f, 8);

        // Dry only: the input comes back bit for bit.
        {
            Chain chain;
            chain.prepare (rate, 512);
            ChainParams p;
            p.mix = 0.0f;
            std::vector<float> l = inL, r = inR;
            run (chain, p, l.data(), r.data(), l.size(), 512);
            for (size_t i = 0; i < l.size(); ++i)
            {
                ASSERT_EQ (bits (l[i]), bits (inL[i])) << "sample " << i;
                ASSERT_EQ (bits (r[i]), bits (inR[i])) << "sample " << i;
            }
        }

        // The whole effect with a frozen stretch: finite, and a cloud that is heard.
        {
            Chain chain;
            chain.prepare (rate, 512);
            ChainParams p;
            p.mix = 50.0f;
            p.duck = 50.0f;
            std::vector<float> l = inL, r = inR;
            run (chain, p, l.data(), r.data(), l.size() / 2, 512);
            p.freeze = true;
            const auto readings = run (chain, p, l.data() + l.size() / 2, r.data() + r.size() / 2, l.size() / 2, 512);
            for (size_t i = 0; i < l.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << "sample " << i;
            }
            EXPECT_TRUE (std::isfinite (readings.wetRms) && std::isfinite (readings.duckDb));
            EXPECT_GT (readings.wetRms, 0.0f);
        }
    }
}

TEST (ChainRate, RatesUpToTheLimitAreUsed)
{
    constexpr double kUsableRates[] = { 8000.0, 44100.0, 96000.0, 768000.0, Chain::kMaxSampleRate };
    const std::size_t atDefault = largestAllocation (Chain::kDefaultRate);
    for (const double rate : kUsableRates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
        ASSERT_EQ (Chain::usableRate (rate), rate);
        if (rate > Chain::kDefaultRate)
        {
            EXPECT_GT (largestAllocation (rate), atDefault); // the delay lines grow with the rate
        }

        // The dry path gives the input back bit for bit, and the whole effect after it stays
        // finite.
        Chain chain;
        chain.prepare (rate, 512);
        ChainParams p;
        p.mix = 0.0f;
        const std::vector<float> in = noise (4096, 0.5f, 3);
        std::vector<float> l = in, r = in;
        run (chain, p, l.data(), r.data(), l.size(), 512);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (bits (l[i]), bits (in[i])) << "sample " << i;
            ASSERT_EQ (bits (r[i]), bits (in[i])) << "sample " << i;
        }
        p.mix = 50.0f;
        l = in;
        r = in;
        run (chain, p, l.data(), r.data(), l.size(), 512);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << "sample " << i;
        }
    }
}
} // namespace solvane::tests
