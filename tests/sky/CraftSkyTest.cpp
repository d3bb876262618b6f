/*
 * Runs the craft schedule in simulated time and checks which craft fly, when they start and where
 * they are drawn. Most tests make a sky from a seed, step it through hours of its own clock and
 * examine the list of passes that started. The pose test instead writes the pass, the start and
 * the clock directly and reads the result at chosen moments. The schedule depends only on the
 * seed, the mode, the available craft and the steps, so nothing waits for real time.
 */
#include "sky/CraftSky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace solvane::tests
{
using solvane::sky::craftInfo;
using solvane::sky::CraftSky;

namespace
{
struct Flown
{
    // A copy, because the sky reuses its own pass for the next flight.
    CraftSky::Pass pass;
    double start;
    double idleBefore; // seconds between the previous pass's end (or the reset) and this start
};

// Steps the schedule in small steps and records every pass that starts.
std::vector<Flown> fly (CraftSky& sky, double seconds, double dt = 0.25)
{
    std::vector<Flown> passes;
    double idleSince = sky.clock;
    bool wasFlying = sky.flying;
    for (double t = 0.0; t < seconds; t += dt)
    {
        sky.step (dt);
        // A start is seen as a change from idle to flying across one step. A pass shorter than dt
        // would be missed, but the shortest last 14 seconds against steps of 0.25.
        if (sky.flying && ! wasFlying)
            passes.push_back ({ sky.pass, sky.start, sky.start - idleSince });
        // The end is noticed only at a step, so idle times are no finer than dt. The limits in the
        // tests below allow for that.
        if (! sky.flying && wasFlying)
            idleSince = sky.clock;
        wasFlying = sky.flying;
    }
    return passes;
}

CraftSky seeded (std::uint32_t seed, int debug = 0)
{
    CraftSky sky;
    // The mode goes in before the reset, so the reset already runs under it.
    sky.setDebug (debug);
    sky.reset (seed);
    return sky;
}
} // namespace

TEST (CraftSky, ZeroSeedFliesTheSameScheduleAsItsReplacement)
{
    // Both skies do the same arithmetic in the same order, so the times below can be compared
    // exactly.
    auto a = seeded (0), b = seeded (CraftSky::kZeroSeed);
    const auto pa = fly (a, 3000.0), pb = fly (b, 3000.0);
    ASSERT_EQ (pa.size(), pb.size());
    ASSERT_FALSE (pa.empty());
    for (std::size_t i = 0; i < pa.size(); ++i)
    {
        EXPECT_EQ (pa[i].pass.craft, pb[i].pass.craft);
        EXPECT_EQ (pa[i].start, pb[i].start);
        EXPECT_EQ (pa[i].pass.duration, pb[i].pass.duration);
    }
}

TEST (CraftSky, StepsOnlyFiniteNonNegativeTimeAtMostOneSecondAtATime)
{
    // A long step is cut to one second, but an infinite one is dropped altogether, like NaN and
    // negative time.
    const struct
    {
        double dt;
        double advance;
    } cases[] = {
        { 0.25, 0.25 },
        { 5.0, 1.0 },
        { 0.0, 0.0 },
        { -1.0, 0.0 },
        { -0.0, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 },
    };
    for (const auto& c : cases)
    {
        auto sky = seeded (7);
        sky.step (c.dt);
        // The clock can be compared with the advance itself because a reset leaves it at zero.
        EXPECT_DOUBLE_EQ (sky.clock, c.advance) << c.dt;
    }
}

TEST (CraftSky, RandomPassesKeepTheirTimingAndNeverRepeatACraft)
{
    for (std::uint32_t seed : { 1u, 2u, 99u, 0xDEADBEEFu })
    {
        auto sky = seeded (seed);
        const auto passes = fly (sky, 40000.0);
        // The longest idle time plus the longest pass is about 240.5 + 75 seconds, so 40000
        // seconds hold at least 126 passes.
        ASSERT_GT (passes.size(), 100u);
        EXPECT_GE (passes[0].idleBefore, 10.0);
        // The first wait is 10 to 20 seconds and the later ones 90 to 240; the fractions on top
        // are one and two steps of the clock.
        EXPECT_LE (passes[0].idleBefore, 20.25);
        for (std::size_t i = 1; i < passes.size(); ++i)
        {
            EXPECT_NE (passes[i].pass.craft, passes[i - 1].pass.craft);
            EXPECT_GE (passes[i].idleBefore, 90.0);
            EXPECT_LE (passes[i].idleBefore, 240.5);
        }
    }
}

TEST (CraftSky, PassShapesFollowTheCraft)
{
    auto sky = seeded (12345);
    // Long enough for more than 600 passes, so that each of the seven craft turns up at least
    // once.
    const auto passes = fly (sky, 200000.0);
    std::vector<int> seen (7, 0);
    for (const auto& f : passes)
    {
        const auto& p = f.pass;
        const auto& row = craftInfo[(std::size_t) p.craft];
        ++seen[(std::size_t) p.craft];
        // A near pass takes 14 to 19 seconds and a far one 19 to 25. The threeD craft take three
        // times as long, 42 to 57 and 57 to 75.
        float lo = p.far ? 19.0f : 14.0f, hi = p.far ? 25.0f : 19.0f;
        if (row.threeD)
        {
            lo *= 3.0f;
            hi *= 3.0f;
        }
        EXPECT_TRUE (p.far || ! row.farOnly);
        EXPECT_GE (p.duration, lo) << row.name;
        EXPECT_LE (p.duration, hi) << row.name;
        EXPECT_GE (p.y0, 0.35f);
        EXPECT_LE (p.y0, 0.8f);
        EXPECT_GE (p.y1, 0.35f);
        EXPECT_LE (p.y1, 0.8f);
        // The arc adds its full height halfway along, so the middle of the path has to stay within
        // the band as well as its ends. The 1e-6 is for rounding.
        const float m = 0.5f * (p.y0 + p.y1);
        EXPECT_GE (m + p.arc, 0.35f - 1e-6f);
        EXPECT_LE (m + p.arc, 0.8f + 1e-6f);
        EXPECT_GE (p.tilt, -0.35f);
        EXPECT_LE (p.tilt, 0.35f);
        EXPECT_LT (p.variant, row.variants);
    }
    for (int c = 0; c < 7; ++c)
        EXPECT_GT (seen[(std::size_t) c], 0) << c;
}

TEST (CraftSky, PicksOnlyAvailableCraft)
{
    // With a single craft available it flies every time, although a craft otherwise never follows
    // itself. With none available, craft 0 flies.
    const struct
    {
        std::vector<int> available;
        int expected; // every pass flies this craft
    } cases[] = {
        { { 2 }, 2 },
        { {}, 0 },
        { { 6 }, 6 },
    };
    for (const auto& c : cases)
    {
        auto sky = seeded (5);
        // Changed after the reset and still binding for the first pass, so the reset must not
        // settle the first craft already.
        sky.available.fill (false);
        for (int i : c.available)
            sky.available[(std::size_t) i] = true;
        const auto passes = fly (sky, 5000.0);
        ASSERT_FALSE (passes.empty());
        for (const auto& f : passes)
            EXPECT_EQ (f.pass.craft, c.expected);
    }
}

TEST (CraftSky, DebugModesCycleOrFixTheCraft)
{
    // Mode 1 goes round all craft in a set order and leaves out those not available. A fixed mode
    // flies the craft two below its number: 5 flies craft 3 and 8 flies craft 6.
    const struct
    {
        int mode;
        int unavailable; // -1 none
        std::vector<int> order;
    } cases[] = {
        { 1, -1, { 0, 4, 1, 5, 2, 6, 3, 0, 4 } },
        { 1, 4, { 0, 1, 5, 2, 6, 3, 0, 1 } },
        { 5, -1, { 3, 3, 3 } },
        { 8, 6, { 6, 6 } }, // a fixed mode flies its craft even when it is not available
    };
    for (const auto& c : cases)
    {
        auto sky = seeded (3, c.mode);
        if (c.unavailable >= 0)
            sky.available[(std::size_t) c.unavailable] = false;
        // Even nine passes of 75 seconds, each with a 1 second wait, fit into this time, so the
        // longest order below is covered.
        const auto passes = fly (sky, 800.0);
        ASSERT_GE (passes.size(), c.order.size());
        EXPECT_NEAR (passes[0].idleBefore, 2.0, 0.25);
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ (passes[i].pass.craft, c.order[i]) << "mode " << c.mode << " pass " << i;
        for (std::size_t i = 1; i < passes.size(); ++i)
        {
            EXPECT_GE (passes[i].start - passes[i - 1].start, 20.0);
            // Starts are 20 seconds apart where the pass allows: a pass of 16 seconds is followed
            // by a wait of 4, one of 42 seconds by the least wait, 1.
            EXPECT_NEAR (passes[i].idleBefore, std::max (1.0, 20.0 - passes[i - 1].pass.duration), 0.25);
        }
    }
}

TEST (CraftSky, AnOutOfRangeDebugModeIsRandom)
{
    auto sky = seeded (3);
    // Mode 8 is the last one that fixes a craft, so 9 is the first number out of range.
    sky.setDebug (9);
    EXPECT_EQ (sky.debug, 0);
    sky.setDebug (-1);
    EXPECT_EQ (sky.debug, 0);
}

TEST (CraftSky, PoseCrossesTheViewAndFadesInAndOut)
{
    CraftSky sky = seeded (1);
    // The pose follows from these fields and the clock alone, so the test sets them by hand and
    // needs no scheduled flight.
    sky.pass = {};
    sky.pass.craft = 4; // kv31, near
    sky.pass.rightward = true;
    sky.pass.duration = 16.0f;
    sky.pass.y0 = 0.4f;
    sky.pass.y1 = 0.6f;
    sky.pass.arc = 0.05f;
    sky.flying = true;
    sky.start = 100.0;

    // Half the craft's size plus a margin, 0.06 + 0.04 = 0.1, so x runs from -0.1 to 1.1 and the
    // craft starts and ends wholly out of view.
    const float e = 0.5f * 0.12f + 0.04f;
    const struct
    {
        double at;
        float x, yPath, fade;
    } cases[] = {
        { 0.0, -e, 0.4f, 0.0f },
        { 0.5, (1.0f + 2 * e) * (0.5f / 16.0f) - e, 0.4f + 0.2f / 32 + 0.2f * (1.0f / 32) * (31.0f / 32), 0.5f },
        { 1.0, (1.0f + 2 * e) / 16.0f - e, 0.4f + 0.2f / 16 + 0.2f * (1.0f / 16) * (15.0f / 16), 1.0f },
        { 8.0, 0.5f, 0.5f + 0.05f, 1.0f },
        { 16.0, 1.0f + e, 0.6f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Half a second in, the pass is 1/32 done: x is 1.2 / 32 - 0.1 = -0.0625, and the fade is
        // half way through its first second.
        sky.clock = 100.0 + c.at;
        const auto p = sky.pose();
        EXPECT_TRUE (p.flying);
        EXPECT_NEAR (p.x, c.x, 1e-5f) << c.at;
        EXPECT_NEAR (p.y, c.yPath, 0.0061f) << c.at; // plus a bob of at most 0.006
        EXPECT_NEAR (p.fade, c.fade, 1e-5f) << c.at;
        EXPECT_FLOAT_EQ (p.size, 0.12f);
        EXPECT_FLOAT_EQ (p.haze, 0.12f);
    }

    sky.clock = 108.0;
    // Halfway along the arc is level, so only the line from y0 to y1 counts: 0.2 up over 1.2
    // across. The craft leans by half that angle, about 0.083.
    EXPECT_NEAR (sky.pose().angle, 0.5f * std::atan (0.2f / (1.0f + 2 * e)), 1e-6f);
    sky.pass.rightward = false;
    // Flying leftward mirrors the path. The middle stays at 0.5 and the lean changes sign.
    EXPECT_NEAR (sky.pose().x, 0.5f, 1e-6f);
    EXPECT_NEAR (sky.pose().angle, -0.5f * std::atan (0.2f / (1.0f + 2 * e)), 1e-6f);

    sky.pass.craft = 3;
    sky.pass.far = true;
    // The haze depends on the craft as well as on the distance: far, craft 3 gets 0.55 and craft 1
    // gets 0.42.
    EXPECT_FLOAT_EQ (sky.pose().haze, 0.55f);
    sky.pass.craft = 1;
    EXPECT_FLOAT_EQ (sky.pose().haze, 0.42f);

    sky.flying = false;
    // Without a flight the pose keeps the last craft and rests in the middle of the view, larger
    // and fully faded in, so callers have to look at flying.
    const auto idle = sky.pose();
    EXPECT_FALSE (idle.flying);
    EXPECT_EQ (idle.craft, 1);
    EXPECT_FLOAT_EQ (idle.x, 0.5f);
    EXPECT_FLOAT_EQ (idle.size, 0.3f);
    EXPECT_FLOAT_EQ (idle.fade, 1.0f);
}
} // namespace solvane::tests
