#pragma once

// Test signals for the render tool: an impulse, a sine burst, white noise and plucked strings.

#include <juce_audio_basics/juce_audio_basics.h>

namespace solvane::render
{
enum class Signal
{
    kImpulse,
    kSine,
    kNoise,
    kPlucks
};

struct SignalSpec
{
    Signal kind = Signal::kPlucks;
    double seconds = 4.0;     // length of the signal itself
    double levelDb = -12.0;   // peak level, dBFS
    double frequency = 440.0; // sine burst only
};

// "impulse", "sine", "noise", "plucks"; false for any other text.
bool signalFromName (const juce::String& name, Signal& kind);

// The signal's length when none is given.
double defaultSeconds (Signal kind);

// One channel of the signal at the given rate; deterministic (fixed seeds).
juce::AudioBuffer<float> generate (const SignalSpec& spec, double sampleRate);
} // namespace solvane::render
