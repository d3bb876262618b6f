#pragma once

#include "engine/ChainParams.h"
#include "engine/DuckDetector.h"
#include "engine/FreezeGrains.h"
#include "engine/Smoothed.h"
#include "engine/SolvaneEngine.h"

#include <vector>

namespace tarnwick::space::solvane
{

// The whole effect as the processor sees it: one block's parameter record and
// a stereo or mono block in, processed in place. Around the feedback engine it
// keeps non-finite values out, hands the engine new settings only on a change,
// freezes the cloud into crossfading grains, ducks the wet signal under the
// input, mixes dry and wet, applies the output gain and the bypass crossfade,
// and measures the readings of the call. Audio thread only; allocates only in prepare.
class Chain
{
public:
    using Smoothed = solvane::Smoothed;
    using FreezeVoice = solvane::FreezeVoice;

    // The live engine's gain ramp around a freeze.
    enum class Ramp : int
    {
        Steady = 0,
        Closing = 1,
        Opening = 2
    };

    // Levels of the last process call.
    struct Readings
    {
        float inputRms = 0.0f;   // engine input, both sides' power averaged
        float wetRms = 0.0f;     // wet signal after grains and duck, before the wet gain
        float engineRmsA = 0.0f; // feedback return
        float engineRmsB = 0.0f; // voice B
        float duckDb = 0.0f;     // deepest duck gain of the call (<= 0)
        bool frozen = false;     // freeze switch at the end of the call
        float grainRms = 0.0f;   // the freeze voices' grains
    };

    // The rate a chain runs at before prepare, and in place of a rate that is not usable.
    static constexpr double kDefaultRate = 48000.0;
    // The highest usable rate: well above what any audio interface runs at (768 kHz). The
    // delay lines are sized from the rate, so a claimed rate far beyond it would ask for
    // memory that cannot be had.
    static constexpr double kMaxSampleRate = 4.0e6;

    Chain();

    // The rate the chain runs at for a host's rate: the rate itself when it is above 0 and
    // at most kMaxSampleRate, else kDefaultRate.
    static double usableRate (double sampleRate);

    // Sizes and clears everything and starts from silence with the default
    // record; the next process call snaps to its own record. A rate that is not
    // usable is replaced by kDefaultRate, so the output stays finite.
    void prepare (double sampleRate, int maxBlock);

    // Processes n samples in place; right null means mono (the left input feeds
    // both sides and only the left output is written).
    void process (const ChainParams& params, float* left, float* right, int n);

    // Turns a sanitised record into engine settings and gain targets.
    void apply (const ChainParams& params, bool snap);

    // The freeze switch's edge.
    void press (bool on);

    const Readings& readings() const { return last; }

    // For inspection.
    const engines::Solvane& engineInUse() const { return engine; }
    const FreezeGrains& grains() const { return freeze; }
    const DuckDetector& duckDetector() const { return duck; }
    const ChainParams& appliedParams() const { return applied; }
    float dryGain() const { return dry.current; }
    float wetGain() const { return wet.current; }
    float outputGain() const { return out.current; }
    float bypassAmount() const { return bypassMix.current; }
    float liveGain() const { return engineGain; }
    Ramp liveRamp() const { return engineRamp; }
    int maxBlockSize() const { return maxBlock; }

private:
    struct Sums
    {
        double input = 0.0, feedback = 0.0, voiceB = 0.0, wet = 0.0, grain = 0.0;
        float duckDb = 0.0f;
    };

    static ChainParams sanitised (const ChainParams& params, const ChainParams& fallback);
    static bool sameBits (const ChainParams& a, const ChainParams& b);
    void runSubBlock (float* left, float* right, int n, Sums& sums);
    void rampLive (int n);
    void duckGains (DuckDetector::Run& detector, Smoothed& amount, int n, float& duckDb);
    void duckWet (int n, Sums& sums);
    void duckWetMixSteady (float* left, float* outR, int n, Sums& sums, bool wetOn);
    void mix (float* left, float* right, int n);

    engines::Solvane engine;
    double sampleRate = kDefaultRate;
    int maxBlock = 1;
    bool prepared = false;
    bool snapNext = true;
    std::vector<float> rawL, rawR, engineOutL, engineOutR, engineInL, engineInR, duckGain;
    std::vector<float> duckEnvelopes, duckThresholds, duckAmounts; // per sample, for the cuts
    ChainParams applied;
    ChainParams received; // the record of the last call, as it came
    bool receivedApplied = false;
    float smoothCoeff = 0.0f;
    Smoothed dry { 1.0f, 1.0f };
    Smoothed wet { 0.0f, 0.0f };
    Smoothed out { 1.0f, 1.0f };
    Smoothed bypassMix { 0.0f, 0.0f };
    FreezeGrains freeze;
    bool frozen = false;
    float engineGain = 1.0f;
    Ramp engineRamp = Ramp::Steady;
    int rampCountdown = 0;
    DuckDetector duck;
    Smoothed duckAmount { 0.0f, 0.0f };
    Readings last;
};

} // namespace tarnwick::space::solvane
