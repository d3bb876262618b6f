/*
 * Feeds LoadMeter made-up wall times and block sizes instead of timing real work, so each expected
 * percentage can be worked out by hand. A block's load is its wall time divided by samples over
 * rate. From that one figure the meter updates a running mean, a peak, an overrun count and a ring
 * of maxima per tenth of a second. Because these carry over from block to block, the order of the
 * calls within a test matters.
 */
#include "processor/LoadMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace solvane::tests
{
namespace
{
using tarnwick::appkit::LoadMeter;

// Two stages at 48 kHz. In the mean and worst arrays, indices 0 and 1 are the stages and index 2
// is the total, hence the extra element.
struct Meter : LoadMeter
{
    Meter()
        : LoadMeter (2)
    {
        prepare (48000.0, 512);
    }
    float at (const std::array<std::atomic<float>, kMaxStages + 1>& a, int k) const { return a[(size_t) k].load(); }
};

TEST (LoadMeter, LoadIsThePercentageOfTheBlocksDuration)
{
    Meter m;
    const double stages[2] = { 0.004, 0.001333 };
    // 512 samples last 10.667 ms, so 5.333 ms of wall time is 50 % and the first stage's 4 ms is
    // 37.5 %.
    m.block (stages, 0.005333, 512);
    const double a = 512.0 / 48000.0;
    EXPECT_NEAR (m.at (m.worst, 2), 50.0, 0.01);
    EXPECT_NEAR (m.at (m.worst, 0), 37.5, 0.01);
    EXPECT_NEAR (m.total(), 50.0 * a, 1e-3); // the mean moves 1.07 % of the way per block
    EXPECT_NEAR (a, 0.01067, 1e-5);
    EXPECT_EQ (m.overruns.load(), 0);
}

TEST (LoadMeter, BlocksItCannotMeasureChangeNothing)
{
    struct Case
    {
        const char* what;
        double wall;
        int samples;
        double rate;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases { { "NaN wall time", nan, 512, 48000.0 },
                                    { "negative wall time", -0.001, 512, 48000.0 },
                                    { "no samples", 0.001, 0, 48000.0 },
                                    { "unprepared", 0.001, 512, 0.0 },
                                    { "rate not finite", 0.001, 512, std::numeric_limits<double>::infinity() } };
    for (const auto& c : cases)
    {
        // A plain LoadMeter, since Meter's constructor would already have prepared it at 48 kHz.
        // It is new for each case, so an exact zero proves that nothing was stored.
        LoadMeter m (2);
        m.prepare (c.rate, 512);
        const double stages[2] = { 0.001, 0.001 };
        m.block (stages, c.wall, c.samples);
        for (int k = 0; k <= 2; ++k)
        {
            EXPECT_EQ (m.mean[(size_t) k].load(), 0.0f) << c.what;
            EXPECT_EQ (m.worst[(size_t) k].load(), 0.0f) << c.what;
        }
        EXPECT_EQ (m.historyIndex.load(), 0) << c.what;
    }
}

TEST (LoadMeter, OnlyATotalAboveOneHundredIsAnOverrun)
{
    Meter m;
    const double blockTime = 512.0 / 48000.0;
    m.block (nullptr, blockTime, 512);
    EXPECT_EQ (m.overruns.load(), 0);
    // The block before took exactly its own duration, 100 %, and must not count; this one is at
    // 100.1 %.
    m.block (nullptr, blockTime * 1.001, 512);
    EXPECT_EQ (m.overruns.load(), 1);
}

TEST (LoadMeter, HistoryTakesOneMaximumPerTenthAndCarriesTheRest)
{
    Meter m;
    const double tenth = 0.1;
    m.block (nullptr, 0.1, 9600); // two tenths at 50 %: one entry, 4799 samples kept
    EXPECT_EQ (m.historyIndex.load(), 1);
    EXPECT_NEAR (m.history[1].load(), 50.0f, 1e-3);
    // One sample lasts 1/48000 s and the wall time is a fifth of that, 20 %. Reading 20 and not 50
    // shows that the maximum starts afresh after each entry.
    m.block (nullptr, tenth / 4800.0 * 0.2, 1); // the 4800th sample completes the next tenth
    EXPECT_EQ (m.historyIndex.load(), 2);
    EXPECT_NEAR (m.history[2].load(), 20.0f, 1e-3);

    // Blocks of 512 at 48 kHz: a tenth (4800) is complete on the 10th block.
    Meter n;
    // Nine blocks make 4608 samples, the tenth 5120. The 320 left over stay below a tenth through
    // the 120 blocks of 4800 further down, so each of those adds exactly one entry.
    for (int i = 0; i < 9; ++i)
        n.block (nullptr, 0.001, 512);
    EXPECT_EQ (n.historyIndex.load(), 0);
    n.block (nullptr, 0.002, 512);
    EXPECT_EQ (n.historyIndex.load(), 1);
    EXPECT_NEAR (n.history[1].load(), 100.0f * 0.002 / (512.0 / 48000.0), 1e-3);

    // The ring wraps after 120 entries.
    for (int i = 0; i < 120; ++i)
        n.block (nullptr, 0.001, 4800);
    EXPECT_EQ (n.historyIndex.load(), 1);
}

TEST (LoadMeter, AtARateBeyondAnyInterfaceATenthTakesThatManySamples)
{
    // A tenth of a second at 1e12 Hz is 1e11 samples, more than an int holds.
    LoadMeter m (2);
    m.prepare (1e12, 512);
    // Only 2048 samples go in, far short of a tenth, so an entry here would mean the sample count
    // had overflowed.
    for (int i = 0; i < 4; ++i)
        m.block (nullptr, 1e-9, 512);
    EXPECT_EQ (m.historyIndex.load(), 0);
    EXPECT_TRUE (std::isfinite (m.total()));
}

TEST (LoadMeter, WithoutStageTimesTheStagesDecayWhileTheTotalIsMeasured)
{
    Meter m;
    const double stages[2] = { 0.005, 0.0 };
    m.block (stages, 0.005, 48000); // a block of a second replaces the mean outright
    EXPECT_NEAR (m.at (m.mean, 0), 0.5, 1e-4);
    // At a full second per block the new reading has weight one: the missing stage time counts as
    // 0 and clears the mean at once, while the total becomes 0.01 s of 1 s, 1 %.
    m.block (nullptr, 0.01, 48000);
    EXPECT_EQ (m.at (m.mean, 0), 0.0f);
    EXPECT_NEAR (m.total(), 1.0, 1e-4);
    EXPECT_NEAR (m.at (m.worst, 0), 0.5, 1e-4); // the peak stays
}
} // namespace
} // namespace solvane::tests
