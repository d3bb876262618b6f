/*
 * Drives the chain through prepare and process on buffers that are changed in place, then looks at
 * the output, gains, readings or engine settings left behind. Cases get a fresh chain, because the
 * first call after prepare takes its settings at once while later calls glide towards new ones.
 * Seeded noise lets two chains play the same signal and be compared, and a second kind of noise
 * carries NaN and infinities. Where the input must come back untouched, or the cut of the calls
 * must not matter, the comparison is on bits.
 */
#include "ChainSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace solvane::tests
{
namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::unique_ptr<Chain> prepared (double rate = 48000.0, int block = 512)
{
    auto chain = std::make_unique<Chain>();
    chain->prepare (rate, block);
    return chain;
}

// Noise with non-finite samples sprinkled in.
std::vector<float> spoiled (size_t n, uint32_t seed)
{
    std::vector<float> v = noise (n, 0.8f, seed);
    const float bad[] = { kNaN, kInf, -kInf };
    // Every 101st sample from 37 on is replaced, cycling through the three values: 37 gives NaN,
    // 138 +infinity, 239 -infinity. 101 shares no factor with the call lengths used here, so the
    // bad samples fall at shifting places within a call.
    for (size_t i = 37; i < n; i += 101)
        v[i] = bad[(i / 101) % 3];
    return v;
}

} // namespace

TEST (Chain, GainsFollowMixAndOutputAndTheFirstCallSnaps)
{
    struct Case
    {
        float mix, output;
        float dry, wet, out;
    };
    const float trim = 0.28840315f;
    // Up to mix 50 the dry gain stays at 1 and the wet gain is trim * mix / (100 - mix); above 50
    // the wet gain stays at the trim and the dry gain is (100 - mix) / mix. Mix 25 gives a wet
    // gain of trim * 25 / 75, mix 75 a dry gain of 25 / 75. The output gain is 10^(dB / 20), so -6
    // dB gives 0.501.
    const std::vector<Case> cases = {
        { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f },
        { 25.0f, 0.0f, 1.0f, trim / 3.0f, 1.0f },
        { 50.0f, 0.0f, 1.0f, trim, 1.0f },
        { 75.0f, 0.0f, 1.0f / 3.0f, trim, 1.0f },
        { 100.0f, 0.0f, 0.0f, trim, 1.0f },
        { -10.0f, -6.0f, 1.0f, 0.0f, 0.50118723f }, // mix clamped to 0..100
        { 35.0f, -24.0f, 1.0f, trim * 0.35f / 0.65f, 0.06309573f },
        { 35.0f, -30.0f, 1.0f, trim * 0.35f / 0.65f, 0.06309573f }, // the -24 dB floor
        { 35.0f, 20.0f, 1.0f, trim * 0.35f / 0.65f, 3.9810717f },   // limited to +12 dB
    };
    for (const Case& c : cases)
    {
        auto chain = prepared();
        ChainParams p;
        p.mix = c.mix;
        p.output = c.output;
        float l = 0.0f, r = 0.0f;
        // One sample is enough to read the final gains only because the first call jumps to them;
        // a glide would still be on its way.
        chain->process (p, &l, &r, 1);
        EXPECT_NEAR (chain->dryGain(), c.dry, 1e-6f) << c.mix << " " << c.output;
        EXPECT_NEAR (chain->wetGain(), c.wet, 1e-6f) << c.mix << " " << c.output;
        EXPECT_NEAR (chain->outputGain(), c.out, 1e-6f) << c.mix << " " << c.output;

        // Later changes glide; a new prepare snaps again.
        ChainParams q = p;
        // The new mix lies at the far end of the range, so the dry gain must move to 0 or 1 and
        // cannot have arrived after a single sample.
        q.mix = c.mix > 50.0f ? 0.0f : 100.0f;
        chain->process (q, &l, &r, 1);
        EXPECT_NE (chain->dryGain(), q.mix == 0.0f ? 1.0f : 0.0f);
        chain->prepare (48000.0, 512);
        chain->process (q, &l, &r, 1);
        EXPECT_EQ (chain->dryGain(), q.mix == 0.0f ? 1.0f : 0.0f);
    }
}

TEST (Chain, OutputGainScalesTheWholeMix)
{
    // Two chains alike but for the output gain: every output sample differs by that gain.
    struct Case
    {
        float mix, output, gain;
    };
    const std::vector<Case> cases = {
        { 35.0f, -6.0f, 0.50118723f },
        { 35.0f, 6.0f, 1.9952623f },
        { 100.0f, -30.0f, 0.06309573f },
        { 100.0f, 20.0f, 3.9810717f },
        { 0.0f, -12.0f, 0.25118864f },
    };
    for (const Case& c : cases)
    {
        auto plain = prepared();
        auto scaled = prepared();
        ChainParams p;
        p.mix = c.mix;
        ChainParams q = p;
        q.output = c.output;
        const std::vector<float> inL = noise (24000, 0.5f, 51), inR = noise (24000, 0.5f, 52);
        std::vector<float> l1 = inL, r1 = inR, l2 = inL, r2 = inR;
        // The output gain is set before the first call, so it snaps and stays constant, and the
        // ratio between the two chains holds from sample 0.
        run (*plain, p, l1.data(), r1.data(), l1.size(), 256);
        run (*scaled, q, l2.data(), r2.data(), l2.size(), 256);
        for (size_t i = 0; i < l1.size(); ++i)
        {
            ASSERT_NEAR (l2[i], l1[i] * c.gain, 1e-6f * (1.0f + std::fabs (l1[i]))) << c.output << " " << i;
            ASSERT_NEAR (r2[i], r1[i] * c.gain, 1e-6f * (1.0f + std::fabs (r1[i]))) << c.output << " " << i;
        }
    }
}

TEST (Chain, MixZeroAndOutputZeroGiveTheInputBackWithNonFiniteAsZero)
{
    // 2000 is longer than the prepared 512, so the chain has to cut that call into sub-blocks
    // itself.
    for (const int block : { 1, 64, 100, 512, 2000 })
    {
        auto chain = prepared (48000.0, 512);
        ChainParams p;
        p.mix = 0.0f;
        p.output = 0.0f;
        p.duck = 100.0f; // ducks only the wet signal
        const std::vector<float> inL = spoiled (24000, 1), inR = spoiled (24000, 2);
        std::vector<float> l = inL, r = inR;
        run (*chain, p, l.data(), r.data(), l.size(), block);
        for (size_t i = 0; i < l.size(); ++i)
        {
            const float wantL = std::isfinite (inL[i]) ? inL[i] : 0.0f;
            const float wantR = std::isfinite (inR[i]) ? inR[i] : 0.0f;
            // Bits are stricter than float equality: -0.0 equals 0.0 as a value but has another
            // bit pattern.
            ASSERT_EQ (bits (l[i]), bits (wantL)) << "block " << block << " sample " << i;
            ASSERT_EQ (bits (r[i]), bits (wantR)) << "block " << block << " sample " << i;
        }
    }
}

TEST (Chain, BypassSettlesToTheInputBitForBitNonFiniteIncluded)
{
    struct Case
    {
        const char* name;
        bool mono;
        bool freeze;
    };
    const std::vector<Case> cases = { { "stereo", false, false }, { "mono", true, false }, { "frozen", false, true } };
    for (const Case& c : cases)
    {
        auto chain = prepared();
        ChainParams p;
        p.mix = 60.0f;
        p.output = 6.0f;
        p.freeze = c.freeze;
        std::vector<float> l = noise (24000, 0.5f, 5), r = noise (24000, 0.5f, 6);
        run (*chain, p, l.data(), c.mono ? nullptr : r.data(), l.size(), 512);

        p.bypass = true;
        l = spoiled (9600, 9); // 200 ms: the crossfade lands well within it
        r = spoiled (9600, 10);
        run (*chain, p, l.data(), c.mono ? nullptr : r.data(), l.size(), 512);
        // The amount must be exactly 1, since anything short of it would still mix in processed
        // signal and break the bit comparison below.
        EXPECT_EQ (chain->bypassAmount(), 1.0f) << c.name;

        const std::vector<float> inL = spoiled (4800, 21), inR = spoiled (4800, 22);
        l = inL;
        r = inR;
        run (*chain, p, l.data(), c.mono ? nullptr : r.data(), l.size(), 100);
        for (size_t i = 0; i < l.size(); ++i)
        {
            // NaN never equals itself, so only the bits can show that such a sample came through.
            // In the mono case the right buffer is never passed to the chain, so its check cannot
            // fail.
            ASSERT_EQ (bits (l[i]), bits (inL[i])) << c.name << " " << i;
            ASSERT_EQ (bits (r[i]), bits (inR[i])) << c.name << " " << i;
        }
    }
}

TEST (Chain, NonFiniteSamplesNeverReachTheOutputUnlessFullyBypassed)
{
    struct Case
    {
        const char* name;
        void (*set) (ChainParams&);
        bool mono;
    };
    const std::vector<Case> cases = {
        { "defaults", [] (ChainParams&) {}, false },
        { "defaults mono", [] (ChainParams&) {}, true },
        { "full wet loud", [] (ChainParams& p)
          { p.mix = 100.0f; p.output = 12.0f; },
          false },
        { "worst case", [] (ChainParams& p)
          {
             p.interval = 24; p.voiceB = 19; p.voiceBLevel = 0.0f; p.mod = 200.0f;
             p.density = 125.0f; p.bloom = 300.0f; p.duck = 100.0f; },
          false },
        { "frozen", [] (ChainParams& p)
          { p.freeze = true; },
          false },
        // The bypass crossfade itself, in both directions.
        { "bypass turning on", [] (ChainParams& p)
          { p.bypass = true; },
          false },
        { "bypass turning on mono", [] (ChainParams& p)
          { p.bypass = true; },
          true },
    };
    for (const Case& c : cases)
    {
        auto chain = prepared();
        ChainParams p;
        std::vector<float> l = noise (12000, 0.5f, 5), r = noise (12000, 0.5f, 6);
        // Finite noise with default settings runs first, so the case's settings and the bad
        // samples meet a chain already in motion and not yet bypassed.
        run (*chain, p, l.data(), c.mono ? nullptr : r.data(), l.size(), 512);

        c.set (p);
        l = spoiled (48000, 31);
        r = spoiled (48000, 32);
        for (size_t done = 0; done < l.size(); done += 480)
        {
            chain->process (p, l.data() + done, c.mono ? nullptr : r.data() + done, 480);
            const Chain::Readings& got = chain->readings();
            for (float v : { got.inputRms, got.wetRms, got.engineRmsA, got.engineRmsB, got.duckDb, got.grainRms })
                ASSERT_TRUE (std::isfinite (v)) << c.name;
            // The break comes before the sample checks because the call in which the amount
            // reaches 1 may already end in raw input. The readings are checked first, so they must
            // be finite in that call too.
            if (chain->bypassAmount() == 1.0f)
                break; // fully bypassed: the input passes unchanged by design
            for (size_t i = done; i < done + 480; ++i)
            {
                ASSERT_TRUE (std::isfinite (l[i])) << c.name << " " << i;
                // In mono the right buffer was not passed in and still holds its NaN and
                // infinities.
                if (! c.mono)
                {
                    ASSERT_TRUE (std::isfinite (r[i])) << c.name << " " << i;
                }
            }
        }

        // ... and back from the bypass.
        if (p.bypass)
        {
            // On the way back the output must be finite from the very first sample, although the
            // crossfade has only just left the raw input.
            p.bypass = false;
            l = spoiled (9600, 33);
            r = spoiled (9600, 34);
            run (*chain, p, l.data(), c.mono ? nullptr : r.data(), l.size(), 480);
            for (size_t i = 0; i < l.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (l[i])) << c.name << " off " << i;
                if (! c.mono)
                {
                    ASSERT_TRUE (std::isfinite (r[i])) << c.name << " off " << i;
                }
            }
        }
    }
}

TEST (Chain, NonFiniteParametersKeepTheLastAppliedValue)
{
    using Field = float ChainParams::*;
    const std::vector<std::pair<const char*, Field>> fields = {
        { "amount", &ChainParams::amount },
        { "decay", &ChainParams::decay },
        { "tone", &ChainParams::tone },
        { "mix", &ChainParams::mix },
        { "output", &ChainParams::output },
        { "predelay", &ChainParams::predelay },
        { "bloom", &ChainParams::bloom },
        { "density", &ChainParams::density },
        { "mod", &ChainParams::mod },
        { "lowcut", &ChainParams::lowcut },
        { "voiceBLevel", &ChainParams::voiceBLevel },
        { "duck", &ChainParams::duck },
    };
    for (const auto& [name, field] : fields)
    {
        for (const float bad : { kNaN, kInf, -kInf })
        {
            auto chain = prepared();
            ChainParams p;
            p.*field = p.*field + 1.0f; // a value of its own, not the default
            std::vector<float> l = noise (512, 0.5f, 1), r = noise (512, 0.5f, 2);
            // This call makes the value the applied one, so there is something to keep when the
            // bad value arrives.
            chain->process (p, l.data(), r.data(), 512);
            const float kept = p.*field;

            ChainParams q = p;
            q.*field = bad;
            chain->process (q, l.data(), r.data(), 512);
            EXPECT_EQ (chain->appliedParams().*field, kept) << name << " " << bad;
            for (size_t i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << name;
        }
    }
}

TEST (Chain, ReadingsOfStereoAndMonoCalls)
{
    struct Case
    {
        const char* name;
        bool mono;
        int maxBlock;
        int call; // longer than maxBlock: readings must span the sub-blocks
        int voiceB;
    };
    // 999 samples in blocks of 64 make 15 full blocks and one of 39, so a reading taken from the
    // last block alone would cover only those 39 samples.
    const std::vector<Case> cases = {
        { "stereo", false, 512, 512, 0 },
        { "stereo split", false, 100, 1000, 7 },
        { "mono", true, 512, 512, 0 },
        { "mono split", true, 64, 999, 12 },
    };
    for (const Case& c : cases)
    {
        auto chain = prepared (48000.0, c.maxBlock);
        ChainParams p;
        p.mix = 100.0f;
        p.voiceB = c.voiceB;
        std::vector<float> l = noise (48000, 0.5f, 41), r = noise (48000, 0.25f, 42);
        run (*chain, p, l.data(), c.mono ? nullptr : r.data(), l.size(), c.call);

        const std::vector<float> inL = noise (static_cast<size_t> (c.call), 0.5f, 43);
        const std::vector<float> inR = noise (static_cast<size_t> (c.call), 0.25f, 44);
        std::vector<float> outL = inL, outR = inR;
        chain->process (p, outL.data(), c.mono ? nullptr : outR.data(), c.call);
        const Chain::Readings got = chain->readings();

        const size_t n = inL.size();
        // The stereo level is the root of the mean of both sides' squares: for 0.2 and 0.1 it is
        // sqrt (0.5 * 0.05) = 0.158. The sides have different levels, so a reading of one side
        // alone would not match.
        const double wantIn = c.mono ? rms (inL.data(), n)
                                     : std::sqrt (0.5 * (std::pow (rms (inL.data(), n), 2) + std::pow (rms (inR.data(), n), 2)));
        EXPECT_NEAR (got.inputRms, wantIn, wantIn * 1e-5) << c.name;
        EXPECT_GT (got.engineRmsA, 0.0f) << c.name;
        if (c.voiceB != 0)
            EXPECT_GT (got.engineRmsB, 0.0f) << c.name;
        else
            EXPECT_EQ (got.engineRmsB, 0.0f) << c.name;
        EXPECT_EQ (got.duckDb, 0.0f);
        EXPECT_EQ (got.grainRms, 0.0f);
        EXPECT_FALSE (got.frozen);
        if (c.mono)
        {
            EXPECT_EQ (outR, inR) << "mono writes the left side only";
            EXPECT_GT (got.wetRms, 0.0f);
        }
        else
        {
            // Full wet at 0 dB: the output is the wet signal times the wet trim.
            const double outRms = std::sqrt (0.5 * (std::pow (rms (outL.data(), n), 2) + std::pow (rms (outR.data(), n), 2)));
            // The wet reading is taken before the trim, so the output level is divided by the trim
            // to get back to it. This works only at mix 100, where the dry gain is 0.
            EXPECT_NEAR (got.wetRms, outRms / 0.28840315031266056, got.wetRms * 1e-4) << c.name;
        }

        // Frozen: the grains and the flag show; a call of no samples reads all zero.
        p.freeze = true;
        chain->process (p, outL.data(), c.mono ? nullptr : outR.data(), c.call);
        // With 512-sample calls the two add up to 1024 samples, still inside the 1440-sample
        // fade-in, so the check asks only for a level above zero.
        chain->process (p, outL.data(), c.mono ? nullptr : outR.data(), c.call);
        EXPECT_TRUE (chain->readings().frozen);
        EXPECT_GT (chain->readings().grainRms, 0.0f);
        // The empty call must replace the earlier readings, not leave them standing. The flag
        // reads false even though p.freeze is still true.
        chain->process (p, outL.data(), nullptr, 0);
        const Chain::Readings none = chain->readings();
        for (float v : { none.inputRms, none.wetRms, none.engineRmsA, none.engineRmsB, none.duckDb, none.grainRms })
            EXPECT_EQ (v, 0.0f);
        EXPECT_FALSE (none.frozen);
    }
}

TEST (Chain, OutputDoesNotDependOnHowTheCallsAreCut)
{
    // The same scenes, played one sample per call and in longer calls cut into
    // sub-blocks at maxBlock and at the end of the live engine's fade-out,
    // give the same samples bit for bit.
    struct Scene
    {
        int length;
        void (*set) (ChainParams&);
    };
    // Settings carry over, since each scene changes only some fields of the same p: duck stays at
    // 100 from the fourth scene on, mix at 80 from the fifth, and the freeze of the eighth lasts
    // through the bypass. Against the 1440-sample fade, the frozen scenes of 5000 and 2000 samples
    // run past its end, while those of 700 and 800 stop inside it. Changing the order or a length
    // changes which transitions are covered.
    const std::vector<Scene> scenes = {
        { 6000, [] (ChainParams&) {} },
        { 5000, [] (ChainParams& p)
          { p.freeze = true; } }, // fade-out ends inside the scene
        { 3000, [] (ChainParams& p)
          { p.freeze = false; } },
        { 700, [] (ChainParams& p)
          { p.freeze = true; p.duck = 100.0f; } }, // released mid fade-out
        { 2500, [] (ChainParams& p)
          { p.freeze = false; p.mix = 80.0f; } },
        { 2000, [] (ChainParams& p)
          { p.freeze = true; } },
        { 900, [] (ChainParams& p)
          { p.freeze = false; } },
        { 800, [] (ChainParams& p)
          { p.freeze = true; } },
        { 1500, [] (ChainParams& p)
          { p.bypass = true; } },
        { 2000, [] (ChainParams& p)
          { p.bypass = false; p.voiceB = 19; } },
    };
    auto play = [&] (int maxBlock, int call)
    {
        auto chain = prepared (48000.0, maxBlock);
        ChainParams p;
        std::vector<float> outL, outR;
        // Each play starts from the same seed, so the input is identical however the calls are
        // cut, while both sides of every scene get noise of their own.
        uint32_t seed = 100;
        for (const Scene& s : scenes)
        {
            s.set (p);
            std::vector<float> l = noise (static_cast<size_t> (s.length), 0.5f, ++seed);
            std::vector<float> r = noise (static_cast<size_t> (s.length), 0.5f, ++seed);
            run (*chain, p, l.data(), r.data(), l.size(), call);
            outL.insert (outL.end(), l.begin(), l.end());
            outR.insert (outR.end(), r.begin(), r.end());
        }
        return std::make_pair (outL, outR);
    };

    const auto reference = play (1, 1);
    struct Cut
    {
        int maxBlock, call;
    };
    // With blocks of 512 the fade-out's end at 1440 falls 416 samples into the third block. With
    // 8192 each scene fits in one call, the longest being 6000.
    for (const Cut& c : std::vector<Cut> { { 512, 512 }, { 512, 4096 }, { 64, 1000 }, { 100, 100 }, { 8192, 8192 } })
    {
        const auto got = play (c.maxBlock, c.call);
        ASSERT_EQ (got.first.size(), reference.first.size());
        // The size stands for "no difference". Stopping at the first mismatch reports one index
        // instead of a failure for each later sample.
        size_t firstDiff = got.first.size();
        for (size_t i = 0; i < got.first.size() && firstDiff == got.first.size(); ++i)
            if (bits (got.first[i]) != bits (reference.first[i]) || bits (got.second[i]) != bits (reference.second[i]))
                firstDiff = i;
        EXPECT_EQ (firstDiff, got.first.size()) << "maxBlock " << c.maxBlock << " call " << c.call;
    }
}

TEST (Chain, DoesNothingBeforePrepareOrWithoutSamples)
{
    Chain chain;
    ChainParams p;
    // The NaN shows whether a call did any work: an idle call leaves it in place, while the last
    // call below must replace it.
    float l[4] = { 0.1f, kNaN, 0.3f, 0.4f }, r[4] = { 0.5f, 0.6f, 0.7f, 0.8f };
    chain.process (p, l, r, 4);
    EXPECT_EQ (l[0], 0.1f);
    EXPECT_TRUE (std::isnan (l[1]));
    EXPECT_EQ (r[3], 0.8f);
    EXPECT_EQ (chain.readings().inputRms, 0.0f);

    chain.prepare (48000.0, 0); // maxBlock below 2 becomes 1
    EXPECT_EQ (chain.maxBlockSize(), 1);
    chain.process (p, nullptr, r, 4);
    chain.process (p, l, r, -3);
    EXPECT_EQ (r[3], 0.8f);
    chain.process (p, l, r, 4);
    EXPECT_TRUE (std::isfinite (l[1]));
}

TEST (Chain, EngineSettingsSnapOnTheFirstCallAndFollowChangesAfter)
{
    auto chain = prepared();
    ChainParams p;
    p.predelay = 100.0f;
    float l[64] = {}, r[64] = {};
    chain->process (p, l, r, 64);
    // This is a reference, so the checks after the second call see the tap's new state. It stays
    // valid only while the chain keeps this engine alive.
    const auto& tap = chain->engineInUse().preDelayTap();
    EXPECT_EQ (tap.current, 4799); // jumped: 100 ms at 48 kHz, less the one sample of the line
    EXPECT_EQ (tap.countdown, 0);
    const float gainAtDefaults = chain->engineInUse().feedbackGainTarget();

    p.predelay = 50.0f;
    p.amount = 0.3f;
    chain->process (p, l, r, 64);
    // 50 ms are 2400 samples, less one as above. The feedback target changes within this call,
    // while the tap still counts down to its new place.
    EXPECT_EQ (tap.pending, 2399);
    EXPECT_GT (tap.countdown, 0); // glides
    EXPECT_LT (chain->engineInUse().feedbackGainTarget(), gainAtDefaults);

    // Values the engine does not use leave its settings alone.
    const float target = chain->engineInUse().feedbackGainTarget();
    p.mix = 80.0f;
    p.output = -3.0f;
    p.duck = 40.0f;
    // The NaN must be dropped before it reaches the engine's settings, or the target could not
    // stay equal. The last good amount, 0.3, remains applied.
    p.amount = std::numeric_limits<float>::quiet_NaN();
    chain->process (p, l, r, 64);
    EXPECT_EQ (chain->engineInUse().feedbackGainTarget(), target);
    EXPECT_EQ (chain->appliedParams().amount, 0.3f);
}

} // namespace solvane::tests
