#pragma once

#include "engine/DelayRing.h"

#include <cstdint>
#include <vector>

namespace tarnwick::space::solvane
{

// One held cloud: a copy of the last capture and two grain readers that play
// half-overlapping windowed grains from random places inside it.
struct FreezeVoice
{
    enum class State : int
    {
        Idle = 0,
        FadeIn = 1,
        Hold = 2,
        Release = 3,
        FadeOut = 4
    };

    std::vector<float> left, right; // the captured cloud
    int offset[2] = { 0, 0 };       // start of each reader's grain inside the capture
    int pos[2] = { 0, 0 };          // each reader's place inside its grain
    float level = 0.0f;             // 0..1
    float step = 0.0f;              // per-sample fall of a fade-out
    State state = State::Idle;
};

// The freeze: a ring that keeps the last 1.2 s of the cloud and two voices
// that take turns holding it, so a new freeze fades in while the old one fades out.
class FreezeGrains
{
public:
    struct Sizes
    {
        int captureLength = 2; // samples a freeze holds
        int grainLength = 2;   // samples in one grain
        int fadeLength = 1;    // samples of a fade
        uint32_t ringSize = 4; // smallest power of two above the capture
    };

    static Sizes sizesFor (double sampleRate);

    // Sizes every buffer for the sample rate, draws the grain window and clears the state.
    void prepare (double sampleRate);

    // Back to silence: rings, voices and the random generator restart.
    void reset();

    // A released voice falls by 60 dB in this time (clamped to 0.25..10 s).
    void setReleaseTime (double seconds);

    // Appends n samples of the live cloud to the capture ring.
    void capture (const float* left, const float* right, int n);

    // Freeze pressed: the voice in use fades out and the other one takes the
    // last capture and fades in.
    void hold();

    // Freeze released: the voice in use, if fading in or holding, starts to decay.
    void release();

    // True when either voice sounds.
    bool sounding() const { return voices[0].state != FreezeVoice::State::Idle || voices[1].state != FreezeVoice::State::Idle; }

    // Adds n samples of both voices' grains into left and right and returns
    // the sum of the grains' squares over both sides.
    double addInto (float* left, float* right, int n);

    const Sizes& sizes() const { return size; }
    const FreezeVoice& voice (int i) const { return voices[i]; }
    int currentVoice() const { return current; }
    float releaseFactor() const { return freezeDecay; }

private:
    uint32_t nextRandom();
    int randomOffset();

    Sizes size;
    double sampleRate = 48000.0;
    engines::DelayRing ringL, ringR;
    std::vector<float> window;
    uint32_t ringCount = 0; // the capture's write position (wraps)
    FreezeVoice voices[2];
    int current = 0;
    float fadeStep = 1.0f;    // 1 / fadeLength
    float freezeDecay = 1.0f; // per-sample factor of a released voice
    uint32_t rng = kSeed;

    static constexpr uint32_t kSeed = 0x9e3779b9u;
};

} // namespace tarnwick::space::solvane
