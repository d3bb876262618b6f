#include "ChainSignals.h"

#include "engine/DuckDetector.h"

#include <gtest/gtest.h>

#include <memory>

namespace solvane::tests
{
using tarnwick::space::solvane::DuckDetector;

namespace
{

// The cut the detector's rule gives for a steady input of magnitude a: the
// envelope settles on a, the threshold sits 15 dB under it but never below
// 0.001, and the cut reaches 24 dB x amount at 20 dB over the threshold.
double expectedCutDb (double a, double amount)
{
    const double threshold = std::max (0.001, a * 0.17782794);
    const double over = std::clamp (std::log10 (a / threshold), 0.0, 1.0);
    return over * amount * -24.0;
}

struct DuckCase
{
    float magnitude;
    float duckPercent;
};

const std::vector<DuckCase> kCases = {
    { 0.5f, 100.0f },    // 15 dB over a threshold 15 dB under the peak: 18 dB down
    { 0.006f, 100.0f },  // just loud enough for the same figure
    { 0.003f, 100.0f },  // threshold held at 0.001: a smaller cut
    { 0.0008f, 100.0f }, // under the threshold: no cut
    { 0.5f, 50.0f },
    { 0.5f, 25.0f },
};

} // namespace

TEST (DuckDetector, SettlesOnASteadyInputToTheRulesCut)
{
    for (const DuckCase& c : kCases)
    {
        DuckDetector d;
        d.prepare (48000.0);
        for (int i = 0; i < 96000; ++i)
            d.detect (c.magnitude);
        EXPECT_NEAR (d.cut (c.duckPercent / 100.0f).db, expectedCutDb (c.magnitude, c.duckPercent / 100.0), 0.01)
            << c.magnitude << " at " << c.duckPercent << " %";
    }
}

TEST (DuckDetector, HoldsEightyMillisecondsBeforeReleasing)
{
    DuckDetector d;
    d.prepare (48000.0);
    for (int i = 0; i < 48000; ++i)
        d.detect (0.5f);
    const float held = d.envelopeLevel();
    for (int i = 0; i < 3840; ++i)
        d.detect (0.0f);
    EXPECT_EQ (d.envelopeLevel(), held);
    d.detect (0.0f);
    EXPECT_LT (d.envelopeLevel(), held);
    // The peak falls 3 dB a second; the threshold follows it 15 dB under.
    for (int i = 0; i < 48000 - 3841; ++i)
        d.detect (0.0f);
    EXPECT_NEAR (20.0 * std::log10 (d.peakLevel() / 0.5), -3.0, 0.01);
    EXPECT_NEAR (d.thresholdLevel(), d.peakLevel() * 0.17782794f, 1e-7f);
}

TEST (ChainDuck, TheWetSignalSettlesByTheRulesCut)
{
    // Two chains on the same square wave, one ducked and one not: the engines
    // run alike, so the ratio of the wet levels is the duck gain itself.
    for (const DuckCase& c : kCases)
    {
        auto ducked = std::make_unique<Chain>();
        auto plain = std::make_unique<Chain>();
        ducked->prepare (48000.0, 512);
        plain->prepare (48000.0, 512);
        ChainParams p;
        p.mix = 100.0f;
        ChainParams q = p;
        p.duck = c.duckPercent;

        const std::vector<float> in = square (96000, c.magnitude, 480);
        std::vector<float> l1 = in, r1 = in, l2 = in, r2 = in;
        const Chain::Readings a = run (*ducked, p, l1.data(), r1.data(), in.size(), 480);
        const Chain::Readings b = run (*plain, q, l2.data(), r2.data(), in.size(), 480);

        const double want = expectedCutDb (c.magnitude, c.duckPercent / 100.0);
        EXPECT_NEAR (a.duckDb, want, 0.01) << c.magnitude << " at " << c.duckPercent << " %";
        ASSERT_GT (b.wetRms, 0.0f);
        EXPECT_NEAR (20.0 * std::log10 (a.wetRms / b.wetRms), want, 0.01) << c.magnitude;
        EXPECT_EQ (b.duckDb, 0.0f);
    }
}

TEST (ChainDuck, NoDuckLeavesTheWetSignalUntouched)
{
    auto chain = std::make_unique<Chain>();
    chain->prepare (48000.0, 256);
    ChainParams p; // duck 0
    std::vector<float> l = noise (48000, 0.9f, 11), r = noise (48000, 0.9f, 12);
    const Chain::Readings got = run (*chain, p, l.data(), r.data(), l.size(), 256);
    EXPECT_EQ (got.duckDb, 0.0f);
    EXPECT_FALSE (std::signbit (got.duckDb));
}

} // namespace solvane::tests
