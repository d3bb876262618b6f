/*
 * Exercises the freeze grains first on their own, then inside the whole chain. The grain tests
 * capture a known signal, call hold or release, and render in measured steps, so a voice's state
 * and level can be read at known points of its fades. The chain tests play noise and then silence
 * while the freeze switch moves, so what still sounds comes from held grains or the engine's own
 * tail. Most of the numbers follow from the sizes at 48 kHz: 57600 samples of capture, 17280 per
 * grain, 1440 per fade.
 */
#include "ChainSignals.h"

#include "engine/FreezeGrains.h"

#include <gtest/gtest.h>

#include <memory>

namespace solvane::tests
{
using tarnwick::space::solvane::FreezeGrains;
using tarnwick::space::solvane::FreezeVoice;

namespace
{

// Renders n samples of the grains alone.
double render (FreezeGrains& g, int n)
{
    std::vector<float> l (static_cast<size_t> (n), 0.0f), r (static_cast<size_t> (n), 0.0f);
    return g.addInto (l.data(), r.data(), n);
}

// Sample i has the value i, so each captured value tells which input sample it came from. Floats
// hold whole numbers exactly up to 2^24, far above the counts used here.
void captureCount (FreezeGrains& g, int n)
{
    std::vector<float> v (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t> (i)] = static_cast<float> (i);
    g.capture (v.data(), v.data(), n);
}

} // namespace

TEST (FreezeGrains, SizesFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int capture, grain, fade;
        uint32_t ring;
    };
    // The usual rows are 1.2 s of capture, 0.36 s of grain and 0.03 s of fade, with the ring at
    // the next power of two above the capture. At 44100 Hz that gives 52920, 15876, 1323 and
    // 65536.
    const std::vector<Case> cases = {
        { 48000.0, 57600, 17280, 1440, 65536 },
        { 44100.0, 52920, 15876, 1323, 65536 },
        { 96000.0, 115200, 34560, 2880, 131072 },
        { 8000.0, 9600, 2880, 240, 16384 },
        { 2.0, 2, 2, 1, 4 }, // too short: both lengths become 2
        { 1.0, 2, 2, 1, 4 },
    };
    for (const Case& c : cases)
    {
        const FreezeGrains::Sizes s = FreezeGrains::sizesFor (c.rate);
        EXPECT_EQ (s.captureLength, c.capture) << c.rate;
        EXPECT_EQ (s.grainLength, c.grain) << c.rate;
        EXPECT_EQ (s.fadeLength, c.fade) << c.rate;
        EXPECT_EQ (s.ringSize, c.ring) << c.rate;
    }
}

TEST (FreezeGrains, HoldTakesTheLastCaptureOldestFirstAcrossTheRingWrap)
{
    FreezeGrains g;
    g.prepare (48000.0);
    captureCount (g, 100000); // wraps the 65536-sample ring
    g.hold();
    EXPECT_EQ (g.currentVoice(), 1);
    const FreezeVoice& v = g.voice (1);
    EXPECT_EQ (v.state, FreezeVoice::State::FadeIn);
    EXPECT_EQ (v.pos[0], 0);
    EXPECT_EQ (v.pos[1], 17280 / 2);
    // The voice keeps the newest 57600 of 100000 samples, so index 0 holds 42400 and index 57599
    // holds 99999.
    for (int i : { 0, 1, 30000, 57599 })
        EXPECT_EQ (v.left[static_cast<size_t> (i)], static_cast<float> (100000 - 57600 + i)) << i;
    // A grain at the largest offset, 40320, reads its last sample at 40320 + 17279 = 57599, the
    // end of the capture.
    for (int k = 0; k < 2; ++k)
        EXPECT_LE (v.offset[k], 57600 - 17280);
}

TEST (FreezeGrains, ASecondHoldAlternatesVoicesAndFadesTheFirstOutLinearly)
{
    FreezeGrains g;
    g.prepare (48000.0);
    captureCount (g, 60000);
    g.hold();
    render (g, 480); // a third of the way in
    const float levelAtSecond = g.voice (1).level;
    EXPECT_NEAR (levelAtSecond, 1.0f / 3.0f, 1e-5f);

    g.hold();
    EXPECT_EQ (g.currentVoice(), 0);
    EXPECT_EQ (g.voice (0).state, FreezeVoice::State::FadeIn);
    EXPECT_EQ (g.voice (1).state, FreezeVoice::State::FadeOut);
    // The fade-out starts from the level reached, not from 1, and divides that level by the full
    // fade length. A voice cut off early therefore still takes 1440 samples to go silent.
    EXPECT_FLOAT_EQ (g.voice (1).step, levelAtSecond / 1440.0f);

    render (g, 720);
    EXPECT_NEAR (g.voice (1).level, levelAtSecond * 0.5f, 1e-5f);
    // After 1430 samples the voice must still be fading; 20 more take it past the end at 1440.
    // Checking on both sides of the end leaves room for rounding in the summed steps.
    render (g, 710);
    EXPECT_EQ (g.voice (1).state, FreezeVoice::State::FadeOut);
    render (g, 20);
    EXPECT_EQ (g.voice (1).state, FreezeVoice::State::Idle);
    EXPECT_EQ (g.voice (1).level, 0.0f);
    EXPECT_EQ (g.voice (0).state, FreezeVoice::State::Hold);
}

TEST (FreezeGrains, HeldGrainsOfASteadyCloudNeverDropOut)
{
    // Two half-overlapping sine windows sum to between 1 and sqrt(2).
    FreezeGrains g;
    g.prepare (48000.0);
    // A constant input of 1 makes the output equal to the sum of the grain windows, and 60000
    // samples fill the whole 57600-sample capture.
    std::vector<float> one (60000, 1.0f);
    g.capture (one.data(), one.data(), 60000);
    g.hold();
    render (g, 1440);
    ASSERT_EQ (g.voice (1).state, FreezeVoice::State::Hold);
    std::vector<float> l (96000, 0.0f), r (96000, 0.0f);
    g.addInto (l.data(), r.data(), 96000);
    const auto [lo, hi] = std::minmax_element (l.begin(), l.end());
    EXPECT_GE (*lo, 0.999f);
    EXPECT_LE (*hi, 1.4143f);
    EXPECT_EQ (l, r);
}

TEST (FreezeGrains, ReleaseFallsSixtyDecibelsInTheDecayTime)
{
    struct Case
    {
        double decay;
        double effective; // after clamping to 0.25..10 s
    };
    const std::vector<Case> cases = { { 0.1, 0.25 }, { 0.25, 0.25 }, { 1.0, 1.0 }, { 4.0, 4.0 }, { 20.0, 10.0 } };
    for (const Case& c : cases)
    {
        FreezeGrains g;
        g.prepare (8000.0);
        g.setReleaseTime (c.decay);
        FreezeGrains ref;
        ref.prepare (8000.0);
        ref.setReleaseTime (c.effective);
        EXPECT_EQ (g.releaseFactor(), ref.releaseFactor()) << c.decay;

        captureCount (g, 10000);
        g.hold();
        render (g, 250);
        ASSERT_EQ (g.voice (1).state, FreezeVoice::State::Hold);
        g.release();
        EXPECT_EQ (g.voice (1).state, FreezeVoice::State::Release);
        const int t = static_cast<int> (c.effective * 8000.0);
        render (g, t);
        EXPECT_NEAR (std::log10 (g.voice (1).level) * 20.0, -60.0, 0.05) << c.decay;
        // If 60 dB take t samples, 80 dB take t + t / 3. For 0.25 s that is 2000 + 666, and the 16
        // extra samples cover the truncated division and rounding.
        render (g, t / 3 + 16); // 80 dB down: silent
        EXPECT_EQ (g.voice (1).state, FreezeVoice::State::Idle) << c.decay;
        EXPECT_FALSE (g.sounding());
    }
}

TEST (FreezeGrains, TheShortestCaptureReadsOnlyOffsetZero)
{
    FreezeGrains g;
    g.prepare (1.0);
    // At 1 Hz the capture and the grain are both 2 samples long, so 0 is the only offset that
    // fits. Seven samples also wrap the 4-sample ring.
    captureCount (g, 7);
    g.hold();
    for (int i = 0; i < 50; ++i)
    {
        render (g, 1);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ (g.voice (1).offset[k], 0);
            EXPECT_LT (g.voice (1).pos[k], 2);
        }
    }
}

// The chain around the grains.

namespace
{

constexpr double kRate = 48000.0;
constexpr int kCall = 4800; // 100 ms

struct FrozenRun
{
    std::vector<float> grainRms;
    std::vector<float> feedbackRms;
    std::vector<bool> frozen;
};

// Plays noise for two seconds, then silence with the given freeze switch for `calls` calls.
FrozenRun silenceAfterNoise (Chain& chain, ChainParams p, const std::vector<bool>& freezeByCall)
{
    std::vector<float> l = noise (96000, 0.5f, 7), r = noise (96000, 0.5f, 8);
    run (chain, p, l.data(), r.data(), l.size(), 512);
    FrozenRun out;
    std::vector<float> sl (kCall), sr (kCall);
    for (bool f : freezeByCall)
    {
        // process works in place, so without this refill the last call's output would become the
        // next call's input.
        std::fill (sl.begin(), sl.end(), 0.0f);
        std::fill (sr.begin(), sr.end(), 0.0f);
        p.freeze = f;
        chain.process (p, sl.data(), sr.data(), kCall);
        out.grainRms.push_back (chain.readings().grainRms);
        out.feedbackRms.push_back (chain.readings().engineRmsA);
        out.frozen.push_back (chain.readings().frozen);
    }
    return out;
}

} // namespace

TEST (ChainFreeze, AHeldFreezeStaysSteadyOverSilenceAndDecaysWhenReleased)
{
    auto chain = std::make_unique<Chain>();
    chain->prepare (kRate, 512);
    ChainParams p;
    p.decay = 4.0f;
    std::vector<bool> freeze (30, true);     // 3 s held
    freeze.insert (freeze.end(), 70, false); // 7 s released
    const FrozenRun got = silenceAfterNoise (*chain, p, freeze);

    // Held: every 100 ms after the fade-in within 3 dB of the held level.
    const float held = got.grainRms[5];
    ASSERT_GT (held, 0.01f);
    // Call 0 is left out because the fade-in takes up its first 1440 of 4800 samples.
    for (int i = 1; i < 30; ++i)
    {
        EXPECT_GT (got.grainRms[i], held * 0.7f) << i;
        EXPECT_LT (got.grainRms[i], held * 1.42f) << i;
        EXPECT_TRUE (got.frozen[i]);
    }
    // The live engine was faded out and restarted from silence.
    EXPECT_EQ (got.feedbackRms[29], 0.0f);

    // Released: 15 dB down after one second (60 dB in the 4 s decay), silent at the end.
    EXPECT_FALSE (got.frozen[30]);
    // Call 40 covers 1.0 to 1.1 s after the release, which is 15 to 16.5 dB down, or a factor of
    // about 0.18 to 0.15.
    EXPECT_LT (got.grainRms[40], got.grainRms[29] * 0.25f);
    EXPECT_GT (got.grainRms[40], got.grainRms[29] * 0.1f);
    for (int i = 31; i < 100; ++i)
        EXPECT_LE (got.grainRms[i], got.grainRms[i - 1] * 1.2f) << i;
    EXPECT_EQ (got.grainRms[99], 0.0f);
    EXPECT_FALSE (chain->grains().sounding());
}

TEST (ChainFreeze, ReleasingWithinTheLiveFadeOutFadesTheEngineBackWithoutAReset)
{
    auto chain = std::make_unique<Chain>();
    chain->prepare (kRate, 512);
    ChainParams p;
    std::vector<float> l = noise (48000, 0.5f, 3), r = noise (48000, 0.5f, 4);
    run (*chain, p, l.data(), r.data(), l.size(), 512);

    std::vector<float> sl (480, 0.0f), sr (480, 0.0f);
    p.freeze = true;
    chain->process (p, sl.data(), sr.data(), 480);
    EXPECT_EQ (chain->liveRamp(), Chain::Ramp::Closing);
    EXPECT_NEAR (chain->liveGain(), 2.0f / 3.0f, 1e-6f);

    p.freeze = false;
    chain->process (p, sl.data(), sr.data(), 1);
    EXPECT_EQ (chain->liveRamp(), Chain::Ramp::Opening);
    EXPECT_NEAR (chain->liveGain(), 2.0f / 3.0f + 1.0f / 1440.0f, 1e-6f);
    EXPECT_GT (chain->readings().engineRmsA, 0.0f); // the loop still rings: no reset
    EXPECT_EQ (chain->grains().voice (1).state, FreezeVoice::State::Release);

    // From 2/3 the gain needs 480 steps of 1/1440 to reach 1 and has made one, so this call
    // completes the fade and the gain must stop at exactly 1.
    chain->process (p, sl.data(), sr.data(), 480);
    EXPECT_EQ (chain->liveRamp(), Chain::Ramp::Steady);
    EXPECT_EQ (chain->liveGain(), 1.0f);
    EXPECT_GT (chain->readings().engineRmsA, 0.0f);
}

TEST (ChainFreeze, CapturePausesWhileFrozenSoARefreezeHoldsTheEarlierCloud)
{
    // Frozen over three silent seconds, released for 100 ms and frozen again:
    // the new capture still holds mostly the cloud from before the first freeze.
    auto chain = std::make_unique<Chain>();
    chain->prepare (kRate, 512);
    // Calls 0 to 29 are frozen, 30 is released and 31 to 40 are frozen again. The released call
    // can renew only 4800 of the 57600 captured samples, a twelfth; without the pause, three
    // seconds would have replaced them all.
    std::vector<bool> freeze (30, true);
    freeze.push_back (false);
    freeze.insert (freeze.end(), 10, true);
    const FrozenRun got = silenceAfterNoise (*chain, ChainParams {}, freeze);
    EXPECT_EQ (chain->grains().currentVoice(), 0); // the second voice of the chain's life
    EXPECT_GT (got.grainRms[40], got.grainRms[20] * 0.5f);
}

} // namespace solvane::tests
