#pragma once
// The sky's scene model: smoothed quantities that a step function eases toward what the
// parameters (Climate) and the sound (Weather) ask for. The renderers draw only this record.
#include "sky/CraftSky.h"
#include "sky/Palette.h"

#include <array>
#include <cstdint>

namespace solvane::sky
{
// The parameters the sky shows. Each default is also what `sane` puts in place of a
// non-finite value.
struct Climate
{
    float amount = 0.6f;      // 0..1
    float decay = 4.0f;       // seconds
    float tone = 0.687f;      // toneToUnit of the tone
    float mod = 1.0f;         // mod percent / 100
    float density = 1.0f;     // density percent / 100
    float mix = 0.35f;        // mix percent / 100
    float predelay = 0.0f;    // ms
    float bloom = 0.0f;       // ms
    float duck = 0.0f;        // duck percent / 100
    float voiceBLevel = 0.5f; // linear gain of voice B
    int interval = 12;        // voice A, semitones
    int voiceB = 0;           // voice B, semitones, 0 = off
    bool freeze = false;
};

// The sound of the last audio block.
struct Weather
{
    std::array<float, 4> levels {}; // linear RMS: input, wet, voice A, voice B
    bool freeze = false;            // the chain's cloud is frozen
};

// A tone in Hz as 0..1 on a log scale from 1500 Hz to 20 kHz; 0.687 when not finite.
float toneToUnit (float hz);

struct Scene
{
    // The smoothed fields' targets for a climate.
    struct Target
    {
        float amount, reach, rose, density, tone, mix, band, voiceBShown;
        Rgb tintA, tintB, tintTop, dawn;
    };

    double clock = 0.0;            // seconds, 0..3600
    std::array<float, 3> drift {}; // veils, towers, bank: 0..256
    std::array<float, 3> phase {}; // billowing, puffs' life, rise: 0..256
    float spin = 0.0f;             // the planet's turn, 0..1
    float motion = 1.0f;           // 1 while the cloud lives, 0 when frozen
    bool frozen = false;
    float amount = 0.6f;
    float reach = 0.72f;
    float rose = 0.0f;
    float density = 1.0f;
    float tone = 0.687f;
    float mix = 0.35f;
    float band = 0.0f;
    float voiceBShown = 0.0f;
    Rgb tintA, tintB, tintTop;                 // linear light
    Rgb dawn { 1.0f, 0.5411765f, 0.2392157f }; // sRGB
    std::array<float, 4> levels {};            // input, wet, voice A, voice B: 0..1
    float light = 1.0f;                        // 0.4..1
    float flash = 0.0f;
    std::array<float, 2> flashAt { { 0.5f, 0.4f } };
    Rgb flashTint;
    CraftSky craft;
    float onsetFast = 0.0f, onsetSlow = 0.0f;
    float cooldown = 0.0f;
    std::uint32_t seed = 2654435769u;

    static Climate sane (const Climate& climate);
    static Target targetOf (const Climate& climate);

    // Jumps to the climate's target without easing.
    void settle (const Climate& climate);
    // Advances by dt seconds (0..0.1; anything else is limited or ignored).
    void step (const Climate& climate, const Weather& weather, float dt);

private:
    void startFlash();

    // Calls move (field, its target, whether it is the dawn) for every smoothed field.
    template<typename Move>
    void forEachSmoothed (const Target& t, Move move)
    {
        move (amount, t.amount, false);
        move (reach, t.reach, false);
        move (rose, t.rose, false);
        move (density, t.density, false);
        move (tone, t.tone, false);
        move (mix, t.mix, false);
        move (band, t.band, false);
        move (voiceBShown, t.voiceBShown, false);
        move (tintA, t.tintA, false);
        move (tintB, t.tintB, false);
        move (tintTop, t.tintTop, false);
        move (dawn, t.dawn, true);
    }
};
} // namespace solvane::sky
