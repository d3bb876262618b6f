/*
 * Tests the hall through Tank's public calls: prepare, the switches and knobs, then run, with
 * reset to start again from silence. The fixture prepares one tank per test at 48 kHz, and the
 * tests look either at the line lengths and coefficients it derives or at its response to an
 * impulse or noise. The tank keeps its tail between runs, so a test that compares two runs must
 * reset in between.
 */
#include "engine/Tank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solvane::tests
{
using namespace tarnwick::space::engines;

namespace
{

constexpr double kRate = 48000.0;

struct HallFixture : ::testing::Test
{
    Tank tank;

    void SetUp() override
    {
        tank.prepare (kRate, Shape {});
        tank.setSwitches (true, false);
    }

    void set (const Knobs& knobs, double decayGain, bool snap = true)
    {
        // With snap the values apply at once, which lets a test read coefficients() straight after
        // this call without running any audio.
        tank.setKnobs (knobs, decayGain, snap);
    }

    // Left output of the hall for an impulse on both inputs.
    std::vector<float> impulseResponse (int n)
    {
        std::vector<float> in (n, 0.0f), outL (n), outR (n);
        in[0] = 1.0f;
        tank.run (in.data(), in.data(), outL.data(), outR.data(), n);
        return outL;
    }
};

double cornerOf (float damping)
{
    // Inverts damping = exp (-2 pi f / rate), so the coefficient can be checked in Hz: 0.7304
    // gives 0.3142 * 48000 / 6.2832, about 2400 Hz. The damping must be above 0 for the logarithm
    // to be finite.
    return -std::log (static_cast<double> (damping)) * kRate / (2.0 * 3.141592653589793);
}

} // namespace

TEST_F (HallFixture, ScaledLengthsAt48kHz)
{
    struct Case
    {
        int line;
        int length;
    };
    const std::vector<Case> cases = {
        { Tank::kDiffuser1, 252 },
        { Tank::kDiffuser2, 190 },
        { Tank::kDiffuser3, 672 },
        { Tank::kDiffuser4, 491 },
        { Tank::kAllPass1L, 1192 },
        { Tank::kDelay1L, 7900 },
        { Tank::kAllPass2L, 3193 },
        { Tank::kDelay2L, 6600 },
        { Tank::kAllPass1R, 1611 },
        { Tank::kDelay1R, 7482 },
        { Tank::kAllPass2R, 4712 },
        { Tank::kDelay2R, 5612 },
    };
    for (const Case& c : cases)
        EXPECT_EQ (tank.lineLength (c.line), c.length) << "line " << c.line;
}

TEST_F (HallFixture, SettingsBecomeCoefficients)
{
    struct Case
    {
        const char* what;
        double decayGain, density, tone;
        float decay, inputDiffusion1, inputDiffusion2;
        double corner; // Hz of the damping low-pass
    };
    // Density scales both input diffusions and is held to 0..1.25: 0.375 * 1.25 = 0.46875. The
    // decay gain is held to 0..0.97, so the loop always loses energy. From 8890 Hz up, the corner
    // in these rows is 0.27 times the tone, as in 9000 * 0.27 = 2430, while tones of 1500 Hz and
    // less give 1000 Hz.
    const std::vector<Case> cases = {
        { "defaults", 0.5, 1.0, 8890.0, 0.5f, 0.375f, 0.3125f, 2400.3 },
        { "decay gain above the limit", 1.2, 1.0, 8890.0, 0.97f, 0.375f, 0.3125f, 2400.3 },
        { "negative decay gain", -0.3, 1.0, 8890.0, 0.0f, 0.375f, 0.3125f, 2400.3 },
        { "density 2 acts as 1.25", 0.5, 2.0, 8890.0, 0.5f, 0.46875f, 0.390625f, 2400.3 },
        { "density below 0 acts as 0", 0.5, -1.0, 8890.0, 0.5f, 0.0f, 0.0f, 2400.3 },
        { "tone at the bottom of the knee", 0.5, 1.0, 1500.0, 0.5f, 0.375f, 0.3125f, 1000.0 },
        { "tone below the knee's bottom", 0.5, 1.0, 800.0, 0.5f, 0.375f, 0.3125f, 1000.0 },
        { "tone 20 kHz", 0.5, 1.0, 20000.0, 0.5f, 0.375f, 0.3125f, 5400.0 },
        { "above the knee the corner follows the tone", 0.5, 1.0, 9000.0, 0.5f, 0.375f, 0.3125f, 2430.0 },
    };
    for (const Case& c : cases)
    {
        Knobs knobs;
        knobs.density = c.density;
        knobs.tone = c.tone;
        set (knobs, c.decayGain);
        const Tank::Coefficients k = tank.coefficients();
        EXPECT_FLOAT_EQ (k.decay, c.decay) << c.what;
        EXPECT_FLOAT_EQ (k.inputDiffusion1, c.inputDiffusion1) << c.what;
        EXPECT_FLOAT_EQ (k.inputDiffusion2, c.inputDiffusion2) << c.what;
        // The two decay diffusions stay fixed whatever the density or decay gain.
        EXPECT_FLOAT_EQ (k.decayDiffusion1, 0.42f) << c.what;
        EXPECT_FLOAT_EQ (k.decayDiffusion2, 0.3f) << c.what;
        EXPECT_NEAR (cornerOf (k.damping), c.corner, 0.5) << c.what;
    }
}

// The front's pre-delay shifts the whole response; with 0 ms the hall is still one sample late.
TEST_F (HallFixture, PreDelayShiftsTheResponse)
{
    Knobs knobs;
    knobs.mod = 0.0; // the hall is then time-invariant
    knobs.predelay = 0.0;
    set (knobs, 0.7);
    const int n = 24000;
    const std::vector<float> reference = impulseResponse (n);

    struct Case
    {
        double ms;
        int shift;
    };
    // The reference at 0 ms is already one sample late, so the shift is one less than the delay:
    // 10 ms are 480 samples and shift by 479. Times are held to 0..100 ms, which makes 150 ms act
    // as 100 and -5 ms as 0.
    const std::vector<Case> cases = { { 1.0, 47 }, { 10.0, 479 }, { 100.0, 4799 }, { 150.0, 4799 }, { -5.0, 0 } };
    for (const Case& c : cases)
    {
        // Without the reset, the tail of the previous impulse would add to this response.
        tank.reset();
        knobs.predelay = c.ms;
        set (knobs, 0.7);
        const std::vector<float> shifted = impulseResponse (n);
        double worst = 0.0, peak = 0.0;
        for (int i = 0; i + c.shift < n; ++i)
        {
            worst = std::max (worst, std::fabs (static_cast<double> (shifted[i + c.shift]) - reference[i]));
            peak = std::max (peak, std::fabs (static_cast<double> (reference[i])));
        }
        // Before the shifted start the output must be exactly zero, not merely small.
        for (int i = 0; i < c.shift; ++i)
            EXPECT_EQ (shifted[i], 0.0f) << c.ms << " ms, sample " << i;
        // The error bound below is relative to the peak, so the peak must first be shown to be a
        // real signal.
        EXPECT_GT (peak, 0.01);
        EXPECT_LT (worst, 1e-6 * peak) << c.ms << " ms";
    }
}

// The first output sample: one sample through the front, then the earliest tap, which reads
// delay 1 right 266 x N = 472 samples behind its input.
TEST_F (HallFixture, OutputStartsAtTheEarliestTap)
{
    Knobs knobs;
    knobs.predelay = 0.0;
    set (knobs, 0.7);
    const std::vector<float> response = impulseResponse (2000);
    // Stays -1 if the response is silent, which then fails the comparison.
    int first = -1;
    for (int i = 0; i < static_cast<int> (response.size()) && first < 0; ++i)
        if (response[i] != 0.0f)
            first = i;
    EXPECT_EQ (first, 1 + 472);
}

TEST_F (HallFixture, ResetRestartsIdentically)
{
    Knobs knobs;
    // With modulation on, equal runs also require the reset to restart the modulation and not only
    // to clear the lines.
    knobs.mod = 2.0;
    set (knobs, 0.9);
    const int n = 30000;
    std::vector<float> in (n), l1 (n), r1 (n), l2 (n), r2 (n);
    uint32_t s = 12345;
    for (float& x : in)
    {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float> (s) / 4294967296.0f - 0.5f;
    }
    // The first run starts from a reset too, so both begin in the same state. The knobs are not
    // set again, so they have to act the same after each reset.
    tank.reset();
    tank.run (in.data(), in.data(), l1.data(), r1.data(), n);
    tank.reset();
    tank.run (in.data(), in.data(), l2.data(), r2.data(), n);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

} // namespace solvane::tests
