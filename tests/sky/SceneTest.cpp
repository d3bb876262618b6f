/*
 * Drives the sky's simulation without drawing and compares its public state with values worked out
 * by hand. Most tests settle a Scene on a Climate, the slow settings, then step it with a Weather,
 * which carries the input levels and a second freeze switch, and read the result. Time advances
 * solely through the steps, so results do not depend on the machine's speed. The checks cover the
 * conversion of units, the easing toward new settings, freezing with its flashes, and the limits
 * that hold when the input is not finite.
 */
#include "sky/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace solvane::tests
{
using namespace solvane::sky;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Scene settled (const Climate& c = {})
{
    Scene s;
    s.settle (c);
    return s;
}

// Puts the same input level on all four channels, so a test can read whichever level it likes.
Weather loud (float input, bool freeze = false)
{
    Weather w;
    w.levels = { { input, input, input, input } };
    w.freeze = freeze;
    return w;
}

// Takes steps of dt until the summed time reaches the given seconds; 0 seconds takes none. The sum
// is a float, so rounding can add or drop a step, and callers that measure time need a tolerance.
void run (Scene& s, const Climate& c, const Weather& w, float seconds, float dt = 0.01f)
{
    for (float t = 0.0f; t < seconds; t += dt)
        s.step (c, w, dt);
}

void expectRgb (Rgb a, Rgb b, float tol = 1e-5f)
{
    EXPECT_NEAR (a.r, b.r, tol);
    EXPECT_NEAR (a.g, b.g, tol);
    EXPECT_NEAR (a.b, b.b, tol);
}

} // namespace

TEST (SkyScene, ToneToUnit)
{
    // The scale is logarithmic from 1500 to 20000 Hz: ln(20000 / 1500) = 2.5902672, so half of
    // that exponent, about 5477 Hz, gives 0.5. Frequencies outside are clamped, but NaN and
    // infinity give 0.687 rather than an end of the range.
    const struct
    {
        float hz, unit;
    } cases[] = { { 1500.0f, 0.0f }, { 100.0f, 0.0f }, { -5.0f, 0.0f }, { 20000.0f, 1.0f }, { 40000.0f, 1.0f }, { kNaN, 0.687f }, { kInf, 0.687f }, { 1500.0f * std::exp (0.5f * 2.5902672f), 0.5f } };
    for (const auto& c : cases)
        EXPECT_NEAR (toneToUnit (c.hz), c.unit, 1e-5f) << c.hz;
}

TEST (SkyScene, SaneReplacesNonFiniteValuesAndClamps)
{
    struct Case
    {
        // A pointer to member lets one table and one loop cover different fields.
        float Climate::*field;
        float in, out;
    };
    // Finite values are clamped to the nearer limit, while non-finite ones take a fixed
    // replacement: a decay of 100 becomes 60, but an infinite decay becomes 4.
    const Case cases[] = {
        { &Climate::amount, kNaN, 0.6f },
        { &Climate::amount, 2.0f, 1.0f },
        { &Climate::decay, 0.0f, 0.1f },
        { &Climate::decay, kInf, 4.0f },
        { &Climate::decay, 100.0f, 60.0f },
        { &Climate::tone, -1.0f, 0.0f },
        { &Climate::mod, 3.0f, 2.0f },
        { &Climate::mod, -kInf, 1.0f },
        { &Climate::density, 2.0f, 1.5f },
        { &Climate::mix, kNaN, 0.35f },
        { &Climate::predelay, 5000.0f, 1000.0f },
        { &Climate::bloom, -1.0f, 0.0f },
        { &Climate::duck, 1.5f, 1.0f },
        { &Climate::voiceBLevel, kNaN, 0.5f },
    };
    for (const auto& c : cases)
    {
        Climate in;
        in.*c.field = c.in;
        // These three must come through unchanged, even an interval that no palette entry is
        // expected for.
        in.interval = -77;
        in.voiceB = 3;
        in.freeze = true;
        const Climate out = Scene::sane (in);
        EXPECT_FLOAT_EQ (out.*c.field, c.out) << c.in;
        EXPECT_EQ (out.interval, -77);
        EXPECT_EQ (out.voiceB, 3);
        EXPECT_TRUE (out.freeze);
    }
}

TEST (SkyScene, PaletteColoursAndTints)
{
    expectRgb (Palette::tint (5), { 0.65f, 0.7517f, 1.0f }, 2e-3f);
    expectRgb (Palette::colour (3), { 1, 1, 1 });
    EXPECT_TRUE (Palette::known (-12));
    EXPECT_FALSE (Palette::known (0));
    // The sRGB curve has a linear foot, where 0.04 is divided by 12.92, and a power part, where
    // 0.5 becomes 0.21404. Inputs above 1 are clamped first.
    expectRgb (Palette::linear ({ 0.5f, 0.04f, 2.0f }), { 0.21404f, 0.04f / 12.92f, 1.0f });

    // An interval of 3 has the plain white colour, so its dawn falls back to that of 12 while its
    // tints stay white. An interval of 12 tints the top an octave higher, with 24.
    const struct
    {
        int interval;
        Rgb dawn;
        Rgb tintTop; // before linearisation
        Rgb tintA;
    } cases[] = {
        { 12, { 1.0f, 138 / 255.0f, 61 / 255.0f }, Palette::tint (24), Palette::tint (12) },
        { 5, Palette::colour (5), Palette::tint (5), Palette::tint (5) },
        { 3, Palette::colour (12), { 1, 1, 1 }, { 1, 1, 1 } },
    };
    for (const auto& c : cases)
    {
        Climate climate;
        climate.interval = c.interval;
        const Scene s = settled (climate);
        expectRgb (s.dawn, c.dawn);
        expectRgb (s.tintTop, Palette::linear (c.tintTop));
        expectRgb (s.tintA, Palette::linear (c.tintA));
        expectRgb (s.tintB, s.tintA); // voice B off
    }
}

TEST (SkyScene, EasesTowardTheClimate)
{
    Scene s = settled();
    Climate c;
    c.amount = 1.0f;
    c.predelay = 400.0f;
    c.voiceB = 7;
    c.voiceBLevel = 0.8f;
    s.step (c, {}, 0.1f);
    // The share of the way covered by one step with a time constant of 0.35 s: 1 - exp(-0.2857) is
    // about 0.2485, which takes the amount from 0.6 to about 0.699.
    const float k = 1.0f - std::exp (-0.1f / 0.35f);
    EXPECT_NEAR (s.amount, 0.6f + 0.4f * k, 1e-6f);
    EXPECT_NEAR (s.reach, 0.72f + 0.2f * k, 1e-6f);
    EXPECT_NEAR (s.band, k, 1e-6f);
    EXPECT_NEAR (s.voiceBShown, 0.8f * k, 1e-6f);

    // Ten seconds are more than 28 time constants, so what is left of the easing is far below the
    // tolerance.
    run (s, c, {}, 10.0f);
    EXPECT_NEAR (s.amount, 1.0f, 1e-4f);
    EXPECT_NEAR (s.rose, 1.0f, 1e-4f);
    EXPECT_NEAR (s.band, 1.0f, 1e-4f);
    expectRgb (s.tintB, Palette::linear (Palette::tint (7)), 1e-4f);
}

TEST (SkyScene, TimeStepsAreLimited)
{
    // A step is held between 0 and 0.1 s. An infinite step counts as 0, not as the longest one
    // allowed.
    const struct
    {
        float dt, advance;
    } cases[] = { { 0.05f, 0.05f }, { 0.5f, 0.1f }, { -0.2f, 0.0f }, { kNaN, 0.0f }, { kInf, 0.0f } };
    for (const auto& c : cases)
    {
        Scene s = settled();
        s.step ({}, {}, c.dt);
        EXPECT_NEAR (s.clock, c.advance, 1e-7) << c.dt;
        EXPECT_NEAR (s.drift[0], 0.018f * c.advance, 1e-7f) << c.dt;
        EXPECT_NEAR (s.craft.clock, c.advance, 1e-7) << c.dt;
    }
}

TEST (SkyScene, LevelsFollowTheWeather)
{
    // Levels are mapped in decibels, with -54 dB at 0 and -6 dB at 1. An input of 0.0316228 is -30
    // dB, so (54 - 30) / 48 = 0.5, and 0.002 is about -53.98 dB, which gives 0.00043.
    const struct
    {
        float level, unit;
    } cases[] = { { 1.0f, 1.0f }, { 0.5f, 1.0f }, { 0.002f, 0.00043f }, { 0.0f, 0.0f }, { -1.0f, 0.0f }, { kNaN, 0.0f }, { kInf, 0.0f }, { 0.0316228f, 0.5f } };
    for (const auto& c : cases)
    {
        Scene s = settled();
        run (s, {}, loud (c.level), 3.0f);
        for (float v : s.levels)
            EXPECT_NEAR (v, c.unit, 1e-3f) << c.level;
    }

    // Release follows the decay: 0 s is stepped as 0.1 s, a 0.2 s release.
    Climate shortDecay;
    shortDecay.decay = 0.0f;
    Scene s = settled (shortDecay);
    run (s, shortDecay, loud (1.0f), 1.0f);
    s.step (shortDecay, {}, 0.1f);
    // One step of 0.1 s with that release leaves exp(-0.5), about 0.607.
    EXPECT_NEAR (s.levels[1], std::exp (-0.1f / 0.2f), 1e-4f);
    const float puffs = s.phase[1];
    s.step (shortDecay, {}, 0.1f);
    EXPECT_NEAR (s.phase[1] - puffs, 0.03f, 1e-5f); // the puffs' life at its 0.3 a second
}

TEST (SkyScene, DuckingDimsTheLight)
{
    // The expected light is 1 - 0.6 * duck * level, so half ducking at full level gives 0.7.
    const struct
    {
        float duck, input, light;
    } cases[] = { { 1.0f, 1.0f, 0.4f }, { 0.0f, 1.0f, 1.0f }, { 0.5f, 1.0f, 0.7f }, { 1.0f, 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        Climate climate;
        climate.duck = c.duck;
        Scene s = settled (climate);
        run (s, climate, loud (c.input), 2.0f);
        EXPECT_NEAR (s.light, c.light, 1e-3f) << c.duck << " " << c.input;
    }
}

TEST (SkyScene, FreezingStopsMotionButNotTheClock)
{
    // Either switch must freeze the scene alone: the climate's in the first round, the weather's
    // in the second.
    for (bool byChain : { false, true })
    {
        Climate c;
        c.freeze = ! byChain;
        Scene s = settled();
        run (s, c, loud (0.0f, byChain), 10.0f);
        EXPECT_TRUE (s.frozen);
        // An exact zero, not a small remainder: the drift, phase and craft clock are compared for
        // equality below, and a remainder could still move them.
        EXPECT_EQ (s.motion, 0.0f);

        const auto drift = s.drift;
        const auto phase = s.phase;
        const double craftClock = s.craft.clock, clock = s.clock;
        const float spin = s.spin;
        run (s, c, loud (0.0f, byChain), 5.0f);
        EXPECT_EQ (s.drift, drift);
        EXPECT_EQ (s.phase, phase);
        EXPECT_EQ (s.craft.clock, craftClock);
        EXPECT_NEAR (s.clock - clock, 5.0, 0.02);
        EXPECT_GT (s.spin, spin);

        run (s, {}, {}, 10.0f);
        EXPECT_FALSE (s.frozen);
        EXPECT_NEAR (s.motion, 1.0f, 1e-5f);
    }
}

TEST (SkyScene, FlashesStrikeOnlyAFrozenCloud)
{
    Climate frozen;
    frozen.freeze = true;

    // A flash needs both a frozen scene and a loud input after the quiet; the last row takes no
    // loud step at all.
    const struct
    {
        bool freeze;
        float quietFor, loudFor;
        bool flashes;
    } cases[] = {
        { false, 1.0f, 0.05f, false },
        { true, 1.0f, 0.05f, true },
        { true, 1.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        Climate climate;
        climate.freeze = c.freeze;
        Scene s = settled (climate);
        run (s, climate, {}, c.quietFor);
        run (s, climate, loud (1.0f), c.loudFor);
        EXPECT_EQ (s.flash > 0.0f, c.flashes) << c.freeze << " " << c.loudFor;
    }

    // The first flash of a new scene lands where the seed puts it, within 0.25 s at most one.
    Scene s = settled (frozen);
    run (s, frozen, {}, 1.0f);
    s.step (frozen, loud (1.0f), 0.01f);
    ASSERT_GT (s.flash, 0.0f);
    // The first two xorshift draws from the seed 2654435769.
    const std::uint32_t r1 = 1359758873u, r2 = 3761132862u;
    // The top 24 bits of a draw fit a float exactly and give a fraction below 1. Here that is
    // about 0.3166, so the flash lies at 0.15 + 0.7 * 0.3166 = 0.372 across; the second draw gives
    // 0.348.
    EXPECT_FLOAT_EQ (s.flashAt[0], 0.15f + 0.7f * (float) (r1 >> 8) / 16777216.0f);
    EXPECT_FLOAT_EQ (s.flashAt[1], 0.12f + 0.26f * (float) (r2 >> 8) / 16777216.0f);
    // A flash takes exactly two draws and leaves the second as the seed, so a changed seed marks a
    // new flash in the loop below.
    EXPECT_EQ (s.seed, r2);
    EXPECT_FLOAT_EQ (s.cooldown, 0.25f);
    expectRgb (s.flashTint, s.tintA);

    // Pulses every 0.1 s: a new flash only once the cool-down has passed.
    int flashes = 1;
    // One second holds ten pulses of two loud steps and eight quiet ones. A cool-down of 0.25 s
    // leaves room for at most four flashes after the first, hence the upper bound of 5.
    for (int i = 0; i < 100; ++i)
    {
        const std::uint32_t before = s.seed;
        s.step (frozen, loud ((i % 10) < 2 ? 1.0f : 0.0f), 0.01f);
        if (s.seed != before)
        {
            ++flashes;
            EXPECT_FLOAT_EQ (s.cooldown, 0.25f);
        }
    }
    EXPECT_GE (flashes, 2);
    EXPECT_LE (flashes, 5);
}

TEST (SkyScene, StaysInRangeUnderHostileInput)
{
    Scene s = settled();
    Climate wild;
    wild.amount = kNaN;
    wild.decay = -kInf;
    wild.mod = 1e30f;
    wild.bloom = kNaN;
    for (int i = 0; i < 2000; ++i)
    {
        // Alternates infinite and huge finite levels, freezes on every seventh step and passes a
        // NaN time on every third, so the bad values meet in many combinations.
        Weather w = loud (i % 2 ? kInf : 1e30f, i % 7 == 0);
        s.step (wild, w, i % 3 ? 0.1f : kNaN);
    }
    for (float v : { s.amount, s.motion, s.flash, s.levels[0], s.spin, s.band })
    {
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
    }
    for (float v : s.drift)
        EXPECT_TRUE (v >= 0.0f && v < 256.0f);
    for (float v : s.phase)
        EXPECT_TRUE (v >= 0.0f && v < 256.0f);
    // Full ducking at full level dims to 0.4, which is the floor.
    EXPECT_GE (s.light, 0.4f);
}
} // namespace solvane::tests
