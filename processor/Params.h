#pragma once

// The effect's fifteen automatable parameters, the separate bypass, the lookup tables the rest
// of the product reasons with, and the lock-free reader that turns the tree's raw values into
// one ChainParams record per audio block.

#include "engine/ChainParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <string_view>

namespace solvane::params
{
inline constexpr int kNumParams = 15;

// Parameter ids in slot order: the order of the layout and of the tree.
inline constexpr std::array<const char*, kNumParams> kIds {
    "amount", "interval", "decay", "tone", "mix", "output", "predelay", "bloom",
    "density", "mod", "lowcut", "voiceb", "voiceblevel", "duck", "freeze"
};

// Semitone steps of the two interval choices, by choice index (0 in voice B is "Off").
inline constexpr std::array<int, 6> kIntervalsA { 12, 7, 5, 19, 24, -12 };
inline constexpr std::array<int, 6> kIntervalsB { 0, -12, 5, 7, 12, 19 };

// Per slot: minimum, maximum, default, in the parameter's own units (choice index for the
// two interval choices, 0 or 1 for freeze).
struct Spec
{
    float minimum;
    float maximum;
    float defaultValue;
};

inline constexpr std::array<Spec, kNumParams> kSpecs { {
    { 0.0f, 1.0f, 0.6f },           // amount
    { 0.0f, 5.0f, 0.0f },           // interval
    { 0.25f, 10.0f, 4.0f },         // decay
    { 1500.0f, 20000.0f, 8890.0f }, // tone
    { 0.0f, 100.0f, 35.0f },        // mix
    { -24.0f, 12.0f, 0.0f },        // output
    { 0.0f, 250.0f, 0.0f },         // predelay
    { 0.0f, 300.0f, 0.0f },         // bloom
    { 0.0f, 125.0f, 100.0f },       // density
    { 0.0f, 200.0f, 100.0f },       // mod
    { 20.0f, 1000.0f, 200.0f },     // lowcut
    { 0.0f, 5.0f, 0.0f },           // voiceb
    { -24.0f, 0.0f, -6.0f },        // voiceblevel
    { 0.0f, 100.0f, 0.0f },         // duck
    { 0.0f, 1.0f, 0.0f },           // freeze
} };

// The second ("PRO") row, in its own order.
inline constexpr std::array<const char*, 9> kProIds {
    "voiceb", "voiceblevel", "predelay", "bloom", "mod", "density", "lowcut", "duck", "output"
};

// Slot of an id (exact, case-sensitive), or kNumParams for any other text.
int slotOf (std::string_view id) noexcept;

// Value-to-text functions (v in the parameter's real-world units).
juce::String amountText (float v);                  // "60 %"
juce::String secondsText (float v);                 // "4.0 s", "10 s"
juce::String hz (float v);                          // "200 Hz", "8.9 kHz", "20 kHz"
juce::String db (float v);                          // "+3.0 dB", "0.0 dB", "-6.0 dB"
juce::String wholeText (float v, const char* unit); // "35 %", "120 ms"

// Text-to-value: the leading number of the text, times 1000 when it holds a k.
float parse (const juce::String& text);
// As parse, then a percentage (a "%" or a number above 1) becomes 0..1.
float parseAmount (const juce::String& text);

// Choice names of a step table: "Off", "+12", "-12".
juce::StringArray names (const std::array<int, 6>& steps);

// start * (end / start)^p, with its inverse; snapping clamps to [start, end].
juce::NormalisableRange<float> logRange (float start, float end);

juce::AudioProcessorValueTreeState::ParameterLayout layout();
std::unique_ptr<juce::AudioParameterBool> makeBypass();

// Reads the tree's raw values without a lock; owned by the processor.
struct Raw
{
    std::array<std::atomic<float>*, kNumParams> values {};
    tarnwick::space::solvane::ChainParams defaults {};

    // Message thread, once, after the tree exists and before any audio block.
    void bind (juce::AudioProcessorValueTreeState& tree);
    // Any thread; a parameter not bound reads as 0. `bypass` is always false here.
    tarnwick::space::solvane::ChainParams read() const noexcept;
};

// The mapping from raw values in slot order to a chain record, shared by read and bind.
tarnwick::space::solvane::ChainParams fromRaw (const std::array<float, kNumParams>& raw) noexcept;
} // namespace solvane::params
