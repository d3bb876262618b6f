#pragma once

#include "engine/Butterworth4.h"
#include "engine/DelayRing.h"
#include "engine/Engine.h"
#include "engine/Knobs.h"
#include "engine/PitchShifter.h"
#include "engine/Smoothed.h"
#include "engine/Svf.h"
#include "engine/Tank.h"

#include <cstdint>
#include <vector>

namespace tarnwick::space::engines
{

// The engine's own settings.
struct SolvaneKnobs
{
    double amount = 0.5;       // 0..1, the feedback strength
    int interval = 12;         // semitones of the feedback shift
    int voiceB = 0;            // semitones of voice B, 0 = off
    double voiceBLevel = -6.0; // dB
    double bloom = 0.0;        // ms, the extra delay of the feedback loop
};

// The pitch-shifted feedback engine: the mid of the input, pre-delayed, feeds the
// hall; the hall's mid is band-limited, shifted by the interval, delayed and fed
// back into the hall, so that every trip raises the cloud by the interval. Voice B
// adds the input shifted once by its own interval. Works in passes of at most 64
// samples on a running 64-sample grid.
class Solvane final : public Engine
{
public:
    // A delay read position that moves by crossfading.
    struct Tap
    {
        int current = 0;
        int next = 0;
        int pending = 0;
        int countdown = 0;
        int fadeLength = 1;
    };

    Solvane();

    void prepare (double sampleRate);
    // Takes new settings; with `snap` (and on the first call after prepare) they jump
    // instead of gliding.
    void setKnobs (const Knobs& knobs, double decay, const SolvaneKnobs& solvaneKnobs, bool snap = false);
    void reset() override;
    void run (const float* inL, const float* inR, float* outL, float* outR, int n) override;

    // Levels of the last run: the input (both sides' power averaged), the feedback
    // return after its gain, and voice B after its level (linear RMS).
    struct Levels
    {
        float inputRms = 0.0f;
        float feedbackRms = 0.0f;
        float voiceBRms = 0.0f;
    };
    const Levels& levels() const { return last; }

    // For inspection.
    const Tap& preDelayTap() const { return preTap; }
    const Tap& loopDelayTap() const { return loopTap; }
    double feedbackCorner() const { return feedbackLowPass.pendingCorner; }
    float feedbackGainTarget() const { return feedbackGain.target; }
    float voiceBGainTarget() const { return voiceBGain.target; }
    int voiceBInEffect() const { return voiceBActive; }
    const Tank& hall() const { return tank; }

private:
    static constexpr int kPass = 64;

    void pass (const float* inL, const float* inR, float* outL, float* outR, int n);
    float read (Tap& tap, const DelayRing& ring, uint32_t p);
    void ask (Tap& tap, int delay, bool jump);

    Tank tank;
    pitch::PitchShifter feedbackShifter, voiceBShifter;
    int phase = 0;
    Svf feedbackHighPass;
    Butterworth4 feedbackLowPass;
    Butterworth4 voiceBLowPass;
    double sampleRate = 48000.0;
    bool feedbackShifterOk = false, voiceBShifterOk = false;
    bool prepared = false;
    bool snap = true; // raised by construction and prepare: the next setKnobs jumps
    int filterDelay = 2400;
    Knobs knobs;
    double decay = 4.0;
    double amount = 0.5;
    double voiceBLevel = -6.0;
    double bloom = 0.0;
    int interval = 12;
    int voiceB = 0;
    solvane::Smoothed feedbackGain;
    float riseCoeff = 0.0f, fallCoeff = 0.0f;
    solvane::Smoothed voiceBGain;
    float voiceBCoeff = 0.0f;
    int voiceBActive = 0;
    DelayRing preRing, loopRing;
    uint32_t writePos = 0; // of both rings
    Tap preTap, loopTap;
    float tankInL[kPass] = {}, tankInR[kPass] = {}, feedback[kPass] = {}, mono[kPass] = {},
          voiceBBuf[kPass] = {};
    Levels last;
    double inputSum = 0.0, feedbackSum = 0.0, voiceBSum = 0.0;
};

} // namespace tarnwick::space::engines
