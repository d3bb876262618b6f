/*
 * Checks the filter and interpolation building blocks by comparing coefficients of two filters, by
 * reading stored state and countdowns directly, and by measuring the gain of a sine once the
 * filter has settled. Svf is tested first as a single section with its own state per channel.
 * Butterworth4 holds two such sections and adds timing: a lower corner takes effect at once, a
 * higher one only after a countdown that advance works down or settle cuts short. The Catmull-Rom
 * interpolation is checked in its double and float forms against the same points.
 */
#include "engine/Butterworth4.h"
#include "engine/CatmullRom.h"
#include "engine/DspConstants.h"
#include "engine/Svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace solvane::tests
{
using namespace tarnwick::space::engines;

namespace
{

constexpr double kFs = 48000.0;

Svf makeSvf()
{
    Svf f;
    f.prepare (kFs, 1);
    return f;
}

// Steady-state gain of a filter for a sine of the given frequency.
template<typename Tick>
double sineGain (double freq, Tick&& tick)
{
    // One second lets the start-up transient die away, and one second of measuring holds whole
    // cycles for any whole-number frequency in Hz, so no partial cycle skews the ratio.
    const int settle = 48000, measure = 48000;
    double in2 = 0.0, out2 = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const double x = std::sin (2.0 * kPi * freq * i / kFs);
        const double y = tick (x);
        if (i >= settle)
        {
            in2 += x * x;
            out2 += y * y;
        }
    }
    return std::sqrt (out2 / in2);
}

} // namespace

TEST (Svf, CornersAreLimitedTo1HzAnd049Fs)
{
    struct Case
    {
        double asked, equivalent;
    };
    // At 48 kHz the upper limit is 0.49 * 48000 = 23520 Hz. Limited and equivalent corners must
    // give identical coefficients, hence the exact comparisons.
    const std::vector<Case> cases = { { 0.0, 1.0 }, { -100.0, 1.0 }, { 0.5, 1.0 }, { 30000.0, 0.49 * kFs }, { 1e9, 0.49 * kFs } };
    for (const auto& c : cases)
    {
        Svf a = makeSvf(), b = makeSvf();
        a.setLowPass (c.asked, kButterworth2K);
        b.setLowPass (c.equivalent, kButterworth2K);
        EXPECT_EQ (a.a1, b.a1) << c.asked;
        EXPECT_EQ (a.a2, b.a2) << c.asked;
        EXPECT_EQ (a.a3, b.a3) << c.asked;
        a.setHighPass (c.asked, kButterworth2K);
        b.setHighPass (c.equivalent, kButterworth2K);
        EXPECT_EQ (a.a1, b.a1) << c.asked;
    }
}

TEST (Svf, LowPassFirstSampleOfAStep)
{
    // The corners run from the lower limit to the upper one, 23520 Hz. At both ends the first
    // output must stay strictly between 0 and the step's height.
    for (double corner : { 1.0, 200.0, 6000.0, 23520.0 })
    {
        Svf f = makeSvf();
        f.setLowPass (corner, kButterworth2K);
        const double y = f.tick (1.0);
        EXPECT_TRUE (std::isfinite (y));
        EXPECT_GT (y, 0.0) << corner;
        EXPECT_LT (y, 1.0) << corner;
    }
}

TEST (Svf, RecipesHaveTheirGains)
{
    // Butterworth sections: unity in the pass band, -3 dB at the corner, nothing at the far end.
    struct Case
    {
        const char* name;
        bool highPass;
        double freq, gain, tolerance;
    };
    // The stop-band gains follow the second-order slope: 1000 Hz against 16000 Hz is (1/16)^2,
    // about 0.004, and 20 Hz against 1000 Hz is (1/50)^2 = 0.0004.
    const std::vector<Case> cases = {
        { "low-pass pass band", false, 50.0, 1.0, 1e-3 },
        { "low-pass corner", false, 1000.0, 0.70711, 2e-3 },
        { "low-pass stop band", false, 16000.0, 0.004, 3e-3 },
        { "high-pass pass band", true, 15000.0, 1.0, 2e-3 },
        { "high-pass corner", true, 1000.0, 0.70711, 2e-3 },
        { "high-pass stop band", true, 20.0, 0.0004, 5e-4 },
    };
    for (const auto& c : cases)
    {
        Svf f = makeSvf();
        if (c.highPass)
            f.setHighPass (1000.0, kButterworth2K);
        else
            f.setLowPass (1000.0, kButterworth2K);
        EXPECT_NEAR (sineGain (c.freq, [&] (double x)
                               { return f.tick (x); }),
                     c.gain, c.tolerance)
            << c.name;
    }
}

TEST (Svf, LowShelfRaisesOrLowersTheBassOnly)
{
    for (double db : { -12.0, -3.0, 6.0, 12.0 })
    {
        Svf f = makeSvf();
        f.setLowShelf (300.0, db);
        // 10 Hz and 12 kHz lie far enough from the 300 Hz shelf corner to read its two plateaus:
        // the full db below and 0 dB above.
        const double bass = sineGain (10.0, [&] (double x)
                                      { return f.tick (x); });
        const double treble = sineGain (12000.0, [&] (double x)
                                        { return f.tick (x); });
        EXPECT_NEAR (20.0 * std::log10 (bass), db, 0.05) << db;
        EXPECT_NEAR (20.0 * std::log10 (treble), 0.0, 0.05) << db;
    }
}

TEST (Svf, FlushRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float ic1, ic2, want1, want2;
    };
    // Tiny values are cleared one by one: 9e-16 becomes 0 while -2e-15 stays, so the threshold
    // lies between them in magnitude. A NaN or infinity in either state clears both, even where
    // the other is an ordinary 0.5.
    const std::vector<Case> cases = {
        { 1e-16f, 0.5f, 0.0f, 0.5f },
        { -1e-16f, -1e-16f, 0.0f, 0.0f },
        { 0.25f, 9e-16f, 0.25f, 0.0f },
        { 1e-14f, -2e-15f, 1e-14f, -2e-15f },
        { nan, 0.5f, 0.0f, 0.0f },
        { 0.5f, inf, 0.0f, 0.0f },
        { -inf, 1e-16f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Svf f;
        // Two channels are in use, so index 1 is the last one flush may touch and index 2 must
        // keep its tiny value.
        f.prepare (kFs, 2);
        f.ic1[1] = c.ic1;
        f.ic2[1] = c.ic2;
        f.ic1[2] = 1e-16f; // a channel not in use is left alone
        f.flush();
        EXPECT_EQ (f.ic1[1], c.want1) << c.ic1 << ", " << c.ic2;
        EXPECT_EQ (f.ic2[1], c.want2) << c.ic1 << ", " << c.ic2;
        EXPECT_EQ (f.ic1[2], 1e-16f);
    }
}

TEST (Svf, ChannelsKeepSeparateStates)
{
    Svf f;
    f.prepare (kFs, 2);
    f.setLowPass (500.0, kButterworth2K);
    for (int i = 0; i < 100; ++i)
        f.tick (1.0, 0);
    EXPECT_NE (f.ic2[0], 0.0f);
    EXPECT_EQ (f.ic1[1], 0.0f);
    EXPECT_EQ (f.ic2[1], 0.0f);
}

namespace
{

Butterworth4 makeLowPass (double corner)
{
    Butterworth4 f;
    f.prepare (kFs, 1);
    // Snapping puts the corner in effect with nothing pending, a known start for the timing tests.
    f.setCorner (corner, true, 0);
    return f;
}

} // namespace

TEST (Butterworth4, LowerCornerAppliesAtOnceHigherAfterItsDelay)
{
    Butterworth4 f = makeLowPass (4000.0);
    f.setCorner (2000.0, false, 2400);
    EXPECT_EQ (f.corner, 2000.0);
    EXPECT_EQ (f.countdown, 0);

    f.setCorner (6000.0, false, 2400);
    EXPECT_EQ (f.corner, 2000.0);
    EXPECT_EQ (f.pendingCorner, 6000.0);
    // Each advance stands for 64 samples. 37 of them make 2368, still short of the 2400 asked for;
    // the 38th reaches 2432 and applies the raise.
    for (int grid = 1; grid <= 37; ++grid)
    {
        f.advance();
        ASSERT_EQ (f.corner, 2000.0) << "grid point " << grid;
    }
    f.advance();
    EXPECT_EQ (f.corner, 6000.0);
    EXPECT_EQ (f.countdown, 0);

    // The corner field alone would not prove that the coefficients followed, so both sections are
    // compared with a filter set directly to 6000 Hz.
    Butterworth4 expected = makeLowPass (6000.0);
    EXPECT_EQ (f.first.a1, expected.first.a1);
    EXPECT_EQ (f.second.a1, expected.second.a1);
}

TEST (Butterworth4, SetCornerCases)
{
    struct Case
    {
        const char* name;
        double asked;
        bool snap;
        double cornerAfter;
        int countdownAfter;
    };
    // Starting from 3000 Hz in effect and nothing pending.
    const std::vector<Case> cases = {
        { "higher with snap", 5000.0, true, 5000.0, 0 },
        { "higher without snap waits", 5000.0, false, 3000.0, 1000 },
        { "lower", 1000.0, false, 1000.0, 0 },
        { "same without snap", 3000.0, false, 3000.0, 0 },
    };
    for (const auto& c : cases)
    {
        Butterworth4 f = makeLowPass (3000.0);
        f.setCorner (c.asked, c.snap, 1000);
        EXPECT_EQ (f.corner, c.cornerAfter) << c.name;
        EXPECT_EQ (f.countdown, c.countdownAfter) << c.name;
        // The pending corner equals the one asked for even when it is already in effect; only a
        // countdown above 0 means it is still waiting.
        EXPECT_EQ (f.pendingCorner, c.asked) << c.name;
    }
}

TEST (Butterworth4, LowerRequestCancelsAWaitingRaise)
{
    Butterworth4 f = makeLowPass (3000.0);
    f.setCorner (8000.0, false, 5000);
    f.setCorner (1500.0, false, 5000);
    EXPECT_EQ (f.corner, 1500.0);
    EXPECT_EQ (f.countdown, 0);
    // 200 advances cover 12800 samples, well past the 5000 of the cancelled raise, so a leftover
    // request would have shown by now.
    for (int i = 0; i < 200; ++i)
        f.advance();
    EXPECT_EQ (f.corner, 1500.0);
}

TEST (Butterworth4, SettleAppliesAPendingCorner)
{
    Butterworth4 f = makeLowPass (3000.0);
    f.setCorner (9000.0, false, 5000);
    // No advance has run, so the 9000 Hz can only come from settle, which must also clear the
    // countdown.
    f.settle();
    EXPECT_EQ (f.corner, 9000.0);
    EXPECT_EQ (f.countdown, 0);
}

TEST (Butterworth4, IsAFourthOrderButterworthLowPass)
{
    struct Case
    {
        double freq, gain, tolerance;
    };
    // |H| = 1 / sqrt(1 + (f/fc)^8), with the bilinear warp negligible this far below Nyquist.
    const std::vector<Case> cases = { { 100.0, 1.0, 1e-3 }, { 1000.0, 0.70711, 3e-3 }, { 2000.0, 0.0624, 3e-3 } };
    for (const auto& c : cases)
    {
        Butterworth4 f = makeLowPass (1000.0);
        EXPECT_NEAR (sineGain (c.freq, [&] (double x)
                               { return f.tick (static_cast<float> (x)); }),
                     c.gain, c.tolerance)
            << c.freq;
    }
}

TEST (CatmullRom, PassesThroughItsPointsAndReproducesLines)
{
    struct Case
    {
        double p0, p1, p2, p3, t, expected;
    };
    // The curve runs from p1 at t = 0 to p2 at t = 1, and the outer points only shape it. At t =
    // 0.5 the weights are -1, 9, 9, -1 over 16, so 0, 0, 1, 1 gives (9 - 1) / 16 = 0.5.
    const std::vector<Case> cases = {
        { 3.0, -1.0, 7.0, 2.0, 0.0, -1.0 },
        { 3.0, -1.0, 7.0, 2.0, 1.0, 7.0 },
        { 0.0, 1.0, 2.0, 3.0, 0.25, 1.25 },
        { 0.0, 1.0, 2.0, 3.0, 0.5, 1.5 },
        { 5.0, 5.0, 5.0, 5.0, 0.3, 5.0 },
        { 0.0, 0.0, 1.0, 1.0, 0.5, 0.5 },
        // a parabola x^2 at -1, 0, 1, 2 gives 0.25 - 0.125 at x = 0.5 (the cubic's own value)
        { 1.0, 0.0, 1.0, 4.0, 0.5, 0.25 },
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (catmullRom (c.p0, c.p1, c.p2, c.p3, c.t), c.expected) << c.t;
        // The float form gets an absolute tolerance of 1e-6 because its stages round to single
        // precision.
        EXPECT_NEAR (catmullRomFloatStages (float (c.p0), float (c.p1), float (c.p2), float (c.p3), float (c.t)), c.expected,
                     1e-6)
            << c.t;
    }
}

} // namespace solvane::tests
