#pragma once

// One block's parameter values, as the processor hands them to the chain. Plain record, no
// JUCE: the engine builds without it. The nine fields from `output` to `duck` are the second
// ("PRO") row and lie together so the processor can replace them as one run.

namespace tarnwick::space::solvane
{
struct ChainParams
{
    float amount = 0.6f;       // 0 to 1
    int interval = 12;         // semitones
    float decay = 4.0f;        // seconds
    float tone = 8890.0f;      // Hz
    float mix = 35.0f;         // percent
    float output = 0.0f;       // dB
    float predelay = 0.0f;     // ms
    float bloom = 0.0f;        // ms
    float density = 100.0f;    // percent
    float mod = 100.0f;        // percent
    float lowcut = 200.0f;     // Hz
    int voiceB = 0;            // semitones, 0 = voice B off
    float voiceBLevel = -6.0f; // dB
    float duck = 0.0f;         // percent
    bool freeze = false;
    bool bypass = false;
};
} // namespace tarnwick::space::solvane
