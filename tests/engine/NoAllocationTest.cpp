// Nothing on the audio thread allocates after prepare, counted by the program's
// replaced operator new (tests/support).
#include "engine/SolvaneEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

using solvane::tests::AllocationCounter;
using namespace tarnwick::space::engines;

// After prepare, nothing on the audio thread allocates: runs of any length, new settings
// (voice B starting, gliding and stopping, every delay changing), and resets.
TEST (EngineAllocation, NothingAfterPrepare)
{
    Solvane engine;
    engine.prepare (48000.0);
    std::vector<float> inL (4096), inR (4096), outL (4096), outR (4096);
    for (size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = static_cast<float> ((i * 7919) % 1000) / 1000.0f - 0.5f;
        inR[i] = -inL[i];
    }
    Knobs knobs;
    SolvaneKnobs own;

    AllocationCounter counter;
    const int lengths[] = { 1, 63, 64, 65, 512, 4096, 0 };
    for (int step = 0; step < 12; ++step)
    {
        knobs.predelay = 10.0 * step;
        knobs.mod = 0.2 * step;
        knobs.tone = 2000.0 + 1000.0 * step;
        own.interval = step % 2 == 0 ? 12 : -7;
        own.voiceB = step % 3 == 0 ? 0 : 5 + step;
        own.bloom = 25.0 * step;
        own.amount = 0.1 * step;
        engine.setKnobs (knobs, 0.5 + step, own, step == 5);
        for (int n : lengths)
            engine.run (inL.data(), inR.data(), outL.data(), outR.data(), n);
        if (step == 7)
            engine.reset();
    }
    EXPECT_EQ (counter.count(), 0);
}

// The whole chain around the engine.
#include "engine/Chain.h"

#include <memory>

namespace solvane::tests
{
// After prepare, the chain allocates nothing in process: stereo and mono calls longer
// and shorter than the prepared block, every setting changing, freezes pressed and
// released (voices alternating, fade-outs cut short), the duck, the bypass, non-finite
// samples and parameters.
TEST (ChainAllocation, NothingInProcessAfterPrepare)
{
    using tarnwick::space::solvane::Chain;
    using tarnwick::space::solvane::ChainParams;
    auto chain = std::make_unique<Chain>();
    chain->prepare (48000.0, 512);
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<float> ((i * 7919) % 1000) / 1000.0f - 0.5f;
        right[i] = i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : -left[i];
    }

    AllocationCounter counter;
    const int lengths[] = { 1, 100, 512, 513, 4096, 0 };
    for (int step = 0; step < 24; ++step)
    {
        ChainParams p;
        p.interval = step % 2 == 0 ? 24 : -12;
        p.voiceB = step % 3 == 0 ? 0 : 19;
        p.voiceBLevel = 0.0f;
        p.mod = 200.0f;
        p.density = 125.0f;
        p.bloom = 12.5f * step;
        p.decay = 0.5f + step;
        p.mix = 4.0f * step;
        p.output = step == 9 ? std::numeric_limits<float>::infinity() : step - 12.0f;
        p.duck = step % 4 == 0 ? 0.0f : 100.0f;
        p.freeze = step % 5 == 1 || step % 5 == 2 || step == 7;
        p.bypass = step >= 18 && step < 21;
        for (int n : lengths)
            chain->process (p, left.data(), step % 6 == 5 ? nullptr : right.data(), n);
    }
    EXPECT_EQ (counter.count(), 0);
}

} // namespace solvane::tests
