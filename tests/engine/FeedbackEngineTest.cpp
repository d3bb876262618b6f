/*
 * Checks Solvane through what a caller can observe: targets and delay taps read back right after a
 * settings change, and samples and levels read after running audio. The table-driven tests push
 * each row through setKnobs and compare against numbers that hold at 48 kHz. Later tests compare
 * whole output buffers exactly, against a bare Tank or against the same engine called with other
 * block lengths. The fixture prepares its engine before each test body; tests that build their own
 * engine prepare it themselves or check the unprepared state.
 */
#include "engine/HallTables.h"
#include "engine/SolvaneEngine.h"
#include "tests/support/EngineCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace solvane::tests
{
using namespace tarnwick::space::engines;

namespace
{

// Expected delays below are in samples at this rate, 48 to the millisecond, so another rate would
// invalidate those tables.
constexpr double kRate = 48000.0;

using Settings = EngineSetting;

// GoogleTest builds a new fixture for each TEST_F, so no engine state passes between tests. Within
// one test the cases share the engine and start from what the previous case left in it.
struct EngineFixture : ::testing::Test
{
    Solvane engine;

    void SetUp() override { engine.prepare (kRate); }

    // With snap, new values must be in effect when the call returns, so a test can read them
    // without running audio. Without it, a delay crossfades and a voice turned off fades out, and
    // both need run to make progress.
    void apply (const Settings& s, bool snap = true)
    {
        engine.setKnobs (s.knobs, s.decay, s.own, snap);
    }
};

} // namespace

TEST_F (EngineFixture, DelaysFollowPreDelayAndBloom)
{
    struct Case
    {
        const char* what;
        double predelay, bloom;
        // The pre-delay is one sample short of the time asked for, but not below 0: 1 ms is 48
        // samples and gives 47. The loop delay is 64 samples plus the bloom: 100 ms gives 4800 +
        // 64 = 4864.
        int preSamples, loopSamples;
    };
    const std::vector<Case> cases = {
        { "nothing", 0.0, 0.0, 0, 64 },
        { "1 ms", 1.0, 0.0, 47, 64 },
        { "negative counts as 0", -3.0, -10.0, 0, 64 },
        { "pre-delay limited to 250 ms", 300.0, 0.0, 11999, 64 },
        { "bloom 100 ms", 0.0, 100.0, 0, 4864 },
        { "bloom limited to 300 ms", 0.0, 500.0, 0, 14464 },
    };
    for (const Case& c : cases)
    {
        Settings s;
        s.knobs.predelay = c.predelay;
        s.own.bloom = c.bloom;
        apply (s);
        EXPECT_EQ (engine.preDelayTap().current, c.preSamples) << c.what;
        EXPECT_EQ (engine.loopDelayTap().current, c.loopSamples) << c.what;
        EXPECT_EQ (engine.loopDelayTap().countdown, 0) << c.what;
    }
}

TEST_F (EngineFixture, ANewDelayCrossfadesWithoutSnap)
{
    Settings s;
    s.knobs.predelay = 0.0;
    apply (s);
    s.knobs.predelay = 10.0;
    apply (s, false);
    EXPECT_EQ (engine.preDelayTap().current, 0);
    EXPECT_EQ (engine.preDelayTap().next, 479);
    EXPECT_EQ (engine.preDelayTap().countdown, 960); // 20 ms

    // Asked again mid-fade: the new delay waits for the running fade to end.
    s.knobs.predelay = 20.0;
    apply (s, false);
    EXPECT_EQ (engine.preDelayTap().next, 479);
    EXPECT_EQ (engine.preDelayTap().pending, 959);

    // 960 samples are exactly the first fade. Once they are used up, 479 becomes current and the
    // waiting 959 starts a fade of its own, so the countdown is back at 960 rather than 0.
    std::vector<float> in (960, 0.0f), outL (960), outR (960);
    engine.run (in.data(), in.data(), outL.data(), outR.data(), 960);
    EXPECT_EQ (engine.preDelayTap().current, 479);
    EXPECT_EQ (engine.preDelayTap().next, 959);
    EXPECT_EQ (engine.preDelayTap().countdown, 960);
}

TEST_F (EngineFixture, IntervalSetsTheFeedbackCorner)
{
    struct Case
    {
        int interval;
        double corner;
    };
    // The corners fit 12000 / 2^(interval / 12) Hz with a ceiling of 6000: 24 gives 12000 / 4 =
    // 3000, while 7 would give about 8009 and is held at 6000.
    const std::vector<Case> cases = {
        { 24, 3000.0 },
        { 19, 4004.5 },
        { 12, 6000.0 },
        { 7, 6000.0 },
        { -12, 6000.0 },
        { -24, 6000.0 },
    };
    for (const Case& c : cases)
    {
        Settings s;
        s.own.interval = c.interval;
        apply (s);
        EXPECT_NEAR (engine.feedbackCorner(), c.corner, 0.1) << c.interval;
    }
}

TEST_F (EngineFixture, OutOfRangeAndNonFiniteSettingsKeepTheLastValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    Settings good;
    good.own.interval = 24;
    good.knobs.predelay = 1.0;
    good.own.bloom = 100.0;
    good.own.amount = 0.6;
    good.decay = 4.0;
    apply (good);

    struct Case
    {
        const char* what;
        Settings bad;
    };
    std::vector<Case> cases;
    // -25 tells ignoring from limiting: limited to -24 it would move the corner to 6000 Hz instead
    // of keeping 3000.
    for (int interval : { 0, 30, -25 })
    {
        Settings s = good;
        s.own.interval = interval;
        cases.push_back ({ "interval", s });
    }
    // Infinity must not be treated as a very large value: a pre-delay limited to 250 ms would read
    // 11999 here, not the kept 47.
    for (double v : { nan, inf, -inf })
    {
        Settings s = good;
        s.knobs.predelay = v;
        s.own.bloom = v;
        s.own.amount = v;
        s.decay = v;
        cases.push_back ({ "non-finite", s });
    }
    const float gain = engine.feedbackGainTarget();
    for (const Case& c : cases)
    {
        apply (c.bad);
        EXPECT_NEAR (engine.feedbackCorner(), 3000.0, 0.1) << c.what;
        EXPECT_EQ (engine.preDelayTap().current, 47) << c.what;
        EXPECT_EQ (engine.loopDelayTap().current, 4864) << c.what;
        EXPECT_EQ (engine.feedbackGainTarget(), gain) << c.what;
    }
}

TEST_F (EngineFixture, FeedbackGainFollowsAmountDecayAndBass)
{
    struct Case
    {
        double amount, decay, bassRatio;
        float gain;
    };
    // The gain is 0.9 * amount / sqrt (0.48 * decay + 0.35), and the sum under the root is not
    // allowed below 0.66. A decay of 0.25 s gives 0.12 + 0.35 = 0.47, raised to 0.66; 2 s gives
    // 1.31. Bass ratio 4 scales up the decay term, while 0.5 leaves the sum at 1.31.
    const std::vector<Case> cases = {
        { 0.0, 4.0, 1.0, 0.0f },
        { 0.6, 4.0, 1.0, static_cast<float> (0.54 / std::sqrt (0.48 * 4.0 + 0.35)) },
        { 1.0, 0.25, 1.0, static_cast<float> (0.9 / std::sqrt (0.66)) }, // the floor of the root
        { 1.0, 0.1, 1.0, static_cast<float> (0.9 / std::sqrt (0.66)) },  // decay limited to 0.25 s
        { 1.0, 30.0, 1.0, static_cast<float> (0.9 / std::sqrt (5.15)) }, // decay limited to 10 s
        { 2.0, 2.0, 1.0, static_cast<float> (0.9 / std::sqrt (1.31)) },  // amount limited to 1
        { 0.5, 2.0, 4.0, static_cast<float> (0.45 / std::sqrt (0.96 * std::pow (2.0, 0.25) + 0.35)) },
        { 0.5, 2.0, 0.5, static_cast<float> (0.45 / std::sqrt (1.31)) },
    };
    for (const Case& c : cases)
    {
        Settings s;
        s.own.amount = c.amount;
        s.decay = c.decay;
        s.knobs.bassRatio = c.bassRatio;
        apply (s);
        EXPECT_FLOAT_EQ (engine.feedbackGainTarget(), c.gain) << c.amount << " " << c.decay;
    }
}

TEST_F (EngineFixture, HallDecayGainComesFromTheTables)
{
    struct Case
    {
        double decay, tone, gainDecay, gainTone;
    };
    const std::vector<Case> cases = {
        { 4.0, 8890.0, 4.0, 8890.0 },
        { 4.0, 3000.0, 4.0, 7407.407407407407 }, // the lookup's tone is raised
        { 0.1, 8890.0, 0.25, 8890.0 },           // decay limited to 0.25..10 s
        { 20.0, 8890.0, 10.0, 8890.0 },
    };
    for (const Case& c : cases)
    {
        Settings s;
        s.decay = c.decay;
        s.knobs.tone = c.tone;
        apply (s);
        // The expected value comes from the same table function, so this checks the decay and tone
        // the engine looks up, not the table's contents.
        EXPECT_FLOAT_EQ (engine.hall().coefficients().decay,
                         static_cast<float> (tableCoeff (4, c.gainDecay, c.gainTone)))
            << c.decay << " s, " << c.tone << " Hz";
    }
}

TEST_F (EngineFixture, VoiceBLevelAndIdling)
{
    struct Case
    {
        double level;
        float gain;
    };
    // The level is in dB, limited to -60..0 and turned into 10^(level / 20): -6 gives 0.501, -70
    // counts as -60 and gives 0.001, 6 counts as 0 and gives 1.
    const std::vector<Case> cases = { { -70.0, 0.001f }, { -60.0, 0.001f }, { -6.0, 0.50118723f }, { 6.0, 1.0f } };
    for (const Case& c : cases)
    {
        Settings s;
        s.own.voiceB = 7;
        s.own.voiceBLevel = c.level;
        apply (s);
        EXPECT_FLOAT_EQ (engine.voiceBGainTarget(), c.gain) << c.level;
        EXPECT_EQ (engine.voiceBInEffect(), 7);
    }

    // Turned off, voice B fades over 30 ms and then goes idle.
    Settings off;
    off.own.voiceB = 0;
    apply (off, false);
    EXPECT_EQ (engine.voiceBGainTarget(), 0.0f);
    EXPECT_EQ (engine.voiceBInEffect(), 7);
    std::vector<float> in (64, 0.0f), outL (64), outR (64);
    int samples = 0;
    // The cap of 48000 samples ends the loop even if the voice stays in effect, so the checks
    // below fail instead of the test hanging.
    while (engine.voiceBInEffect() != 0 && samples < 48000)
    {
        engine.run (in.data(), in.data(), outL.data(), outR.data(), 64);
        samples += 64;
    }
    EXPECT_EQ (engine.voiceBInEffect(), 0);
    EXPECT_GT (samples, 1440); // more than one time constant
    EXPECT_LT (samples, 48000 / 2);

    // Out-of-range voice-B intervals are ignored.
    Settings wild;
    wild.own.voiceB = 25;
    apply (wild);
    EXPECT_EQ (engine.voiceBInEffect(), 0);
}

// With amount 0 the engine's output is the hall alone, fed with the input's mid.
TEST_F (EngineFixture, AmountZeroIsTheHallAlone)
{
    Settings s;
    s.own.amount = 0.0;
    s.knobs.predelay = 0.0;
    s.knobs.tone = 6000.0;
    s.decay = 2.0;
    apply (s);
    engine.reset();

    // The reference hall gets the settings the engine is expected to derive for its own: no
    // pre-delay, and a decay gain looked up for 2 s with kToneAtDampFloor as the tone.
    Tank hall;
    hall.prepare (kRate, Shape {});
    hall.setSwitches (true, false);
    Knobs hallKnobs = s.knobs;
    hallKnobs.predelay = 0.0;
    hall.setKnobs (hallKnobs, tableCoeff (4, 2.0, kToneAtDampFloor), true);

    const int n = 20000;
    std::vector<float> inL (n), inR (n), mid (n), l1 (n), r1 (n), l2 (n), r2 (n);
    // A fixed seed and unsigned arithmetic that wraps at 2^32 give the same noise on each run,
    // scaled to -0.5..0.5. The input stops after 4000 samples, so the other 16000 compare the
    // decaying tail.
    uint32_t state = 99;
    for (int i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        inL[i] = i < 4000 ? static_cast<float> (state) / 4294967296.0f - 0.5f : 0.0f;
        inR[i] = i < 4000 ? 0.25f * inL[i] : 0.0f;
        mid[i] = (inL[i] + inR[i]) * 0.5f;
    }
    for (int done = 0; done < n;)
    {
        const int len = std::min (n - done, 100);
        engine.run (inL.data() + done, inR.data() + done, l1.data() + done, r1.data() + done, len);
        done += len;
    }
    hall.run (mid.data(), mid.data(), l2.data(), r2.data(), n);
    // There is no tolerance, although the engine ran in blocks of 100 and the hall in a single
    // call.
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
    EXPECT_EQ (engine.levels().feedbackRms, 0.0f);
}

TEST (EngineUnprepared, RunsSilence)
{
    Solvane engine;
    // The outputs start at 1 so that a run which returns without writing them fails the test.
    std::vector<float> in (100, 0.5f), outL (100, 1.0f), outR (100, 1.0f);
    engine.run (in.data(), in.data(), outL.data(), outR.data(), 100);
    EXPECT_EQ (outL, std::vector<float> (100, 0.0f));
    EXPECT_EQ (outR, std::vector<float> (100, 0.0f));
}

TEST_F (EngineFixture, LevelsOfTheLastRun)
{
    std::vector<float> inL (256, 0.5f), inR (256, -0.25f), outL (256), outR (256);
    engine.run (inL.data(), inR.data(), outL.data(), outR.data(), 256);
    // The input level is taken over both channels together: the mean of 0.25 and 0.0625 is
    // 0.15625, whose root is about 0.395.
    EXPECT_NEAR (engine.levels().inputRms, std::sqrt (0.5 * (0.25 + 0.0625)), 1e-6);
    // An empty run replaces the levels too: they must read 0, not the previous run's values or the
    // result of dividing by zero samples.
    engine.run (inL.data(), inR.data(), outL.data(), outR.data(), 0);
    EXPECT_EQ (engine.levels().inputRms, 0.0f);
    EXPECT_EQ (engine.levels().feedbackRms, 0.0f);
    EXPECT_EQ (engine.levels().voiceBRms, 0.0f);
}

// Passes follow the running 64-sample grid, so how the calls are cut changes nothing.
TEST (EngineCalls, OutputDoesNotDependOnHowTheCallsAreCut)
{
    SolvaneKnobs own;
    own.amount = 0.9;
    own.voiceB = 7;
    Knobs knobs;
    knobs.predelay = 0.0;
    const int n = 30000;
    std::vector<float> inL (n), inR (n);
    uint32_t state = 1;
    for (int i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        inL[i] = i < 10000 ? static_cast<float> (state) / 4294967296.0f - 0.5f : 0.0f;
        inR[i] = -0.5f * inL[i];
    }
    auto render = [&] (const std::vector<int>& pattern)
    {
        // Each pattern gets a new engine, since a tail left from an earlier render would change
        // the output.
        Solvane engine;
        engine.prepare (kRate);
        engine.setKnobs (knobs, 2.0, own, true);
        std::vector<float> outL (n), outR (n);
        size_t k = 0;
        for (int done = 0; done < n;)
        {
            // The last call is shortened to fit: with calls of 64, 30000 samples are 468 full
            // calls and one of 48.
            const int len = std::min (pattern[k++ % pattern.size()], n - done);
            engine.run (inL.data() + done, inR.data() + done, outL.data() + done, outR.data() + done, len);
            done += len;
        }
        return std::make_pair (outL, outR);
    };
    const auto reference = render ({ 64 });
    // The patterns cover calls longer than the grid, single samples, and a mix whose calls start
    // at 0, 60, 160 and 167, so their edges drift across the grid.
    for (const std::vector<int>& pattern : std::vector<std::vector<int>> { { 512 }, { 1 }, { 60, 100, 7 }, { 4096 } })
    {
        const auto got = render (pattern);
        EXPECT_EQ (got.first, reference.first) << pattern[0];
        EXPECT_EQ (got.second, reference.second) << pattern[0];
    }
}

} // namespace solvane::tests
