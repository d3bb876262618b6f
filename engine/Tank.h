#pragma once

#include "engine/DelayRing.h"
#include "engine/Engine.h"
#include "engine/HallFront.h"
#include "engine/HallShape.h"
#include "engine/Knobs.h"
#include "engine/Svf.h"
#include "engine/Wander.h"

#include <cstdint>
#include <vector>

namespace tarnwick::space::engines
{

// The hall: a figure-of-eight plate tank (four input diffusers, two cross-coupled
// halves of modulated all-pass, delay, damping, decay gain, all-pass and delay)
// with Dattorro's lengths scaled to the sample rate, behind a front stage of
// pre-delay and low cut and a matched input low-pass, read out by ten output taps
// per side.
class Tank final : public Engine
{
public:
    // A prepared output tap.
    struct CTap
    {
        int line = 0;
        int delay = 1;
        float gain = 1.0f;
        double modSamples = 0.0;
    };

    // Line numbers in the order of the twelve delay lines.
    enum Line
    {
        kDiffuser1,
        kDiffuser2,
        kDiffuser3,
        kDiffuser4,
        kAllPass1L,
        kAllPass1R,
        kDelay1L,
        kDelay1R,
        kAllPass2L,
        kAllPass2R,
        kDelay2L,
        kDelay2R,
        kLineCount
    };

    // The coefficients now in effect, for inspection.
    struct Coefficients
    {
        float decay, decayDiffusion1, decayDiffusion2, inputDiffusion1, inputDiffusion2, damping;
    };

    Tank();

    void prepare (double sampleRate, const Shape& shape);
    // Takes the settings; with `snap` (and on the first call after prepare) they jump
    // instead of gliding.
    void setKnobs (const Knobs& knobs, double decayGain, bool snap = false);
    // The engine's switches, set after prepare: take the input through the matched
    // low-pass, and the biquad forms of the user low-pass (a pass-through here).
    void setSwitches (bool matched, bool userLpBiquads);
    void reset() override;
    void run (const float* inL, const float* inR, float* outL, float* outR, int n) override;
    // The same, and three filter sections run over the mid of the output, (outL + outR) / 2,
    // into `followOut`: the results of svfChain after run, but inside the tank's own
    // sample loop where the taps allow it, so that the recurrences overlap.
    void run (const float* inL, const float* inR, float* outL, float* outR, int n, Svf* const* follow,
              float* followOut);

    int lineLength (int line) const { return lengths[line]; }
    Coefficients coefficients() const;

private:
    // A tank line: its ring and write position.
    struct DelayLine
    {
        DelayRing ring;
        uint32_t writePos = 0;

        // m samples from position `from` on.
        void read (float* dst, uint32_t from, int m) const { ring.read (dst, from, m); }
        // Writes m samples at the write position (values below 1e-15 as 0) and advances it.
        void write (const float* src, int m);
    };

    static constexpr int kChunk = 64;
    static constexpr int kTapGroup = 16; // taps summed in one pass

    // Scratch for one chunk of at most kChunk samples.
    struct Work
    {
        float input[kChunk];
        double modA[kChunk], modB[kChunk];
        double modDepth[kChunk];
        double wander[kChunk];
        double frac[kChunk];
        int32_t index[kChunk];
        float p0[kChunk], p1[kChunk], p2[kChunk], p3[kChunk];
        float read[kChunk], written[kChunk];
        float cross[2][kChunk], delayed[2][kChunk], damped[2][kChunk];
        float mid[kChunk];
        float tapRuns[kTapGroup][kChunk];
    };

    void runChunk (const float* inL, const float* inR, float* outL, float* outR, int m, Svf* const* follow,
                   float* followOut);
    void glideTapDepth (int m);
    // The tank halves; `damped`: the damping and the shelves have run for this chunk.
    void runStill (const float* in, int m, bool damped);
    // `ahead`: the lines do not hold this chunk's samples yet.
    void readTaps (float* out, int side, int m, bool ahead);
    void glideBass();
    void updateShelves();
    void flushFilters();

    Front front;
    bool snap = true; // raised by prepare: the next setKnobs jumps
    bool matched = false, userLpBiquads = false;
    double sampleRate = 48000.0;
    double scale = 48000.0 / 29761.0;
    bool wanderMod = true, onset = false, motion = false;
    float decay = 0.5f;
    float decayDiffusion1 = 0.7f, decayDiffusion2 = 0.5f;
    float inputDiffusion1 = 0.75f, inputDiffusion2 = 0.625f;
    float damping = 0.0005f;
    DelayLine lines[kLineCount];
    int lengths[kLineCount] = {};
    float dampState[2] = {};
    double excursion = 0.0, excursionScale = 0.0, lfoPhase = 0.0;
    Wander allPassWander[2];
    Shape shape;
    std::vector<CTap> hallTaps[2];
    std::vector<Wander> hallWanders[2];
    double modTarget = 0.0, modCurrent = 0.0;
    bool tapsModulated = false;
    bool tapsAhead = false; // every tap reaches back beyond a whole chunk
    double modCoeff = 0.0;
    double highcut = -1.0;
    bool userLpOn = false;
    double inputFilter[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 }; // b0, b1, b2, a1, a2
    float inputCoeff[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float inputState[2] = {};
    Svf shelfL, shelfR;
    double bassCurrent = 1.0, bassTarget = 1.0, shelfDb = 0.0;
    bool bassGliding = false;
    int glideCounter = 0;
    bool matchedInput = false;
    int flushCounter = 0;
    int chunkLimit = kChunk;
    Work work {};
};

} // namespace tarnwick::space::engines
