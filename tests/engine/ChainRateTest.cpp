// A chain prepared at a rate that is no rate (0, below 0, not finite) still plays: the dry
// path gives the input back, and the whole effect stays finite.
#include "ChainSignals.h"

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
                                      -std::numeric_limits<double>::infinity() };
} // namespace

TEST (ChainRate, UnusableRatesKeepTheDryPathAndAFiniteCloud)
{
    for (const double rate : kUnusableRates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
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
} // namespace solvane::tests
