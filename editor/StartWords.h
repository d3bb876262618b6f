#pragma once
// The environment variables that the face reads on its first show, for tests, diagnosis and
// demonstration, read into one plain record.
#include <juce_core/juce_core.h>

#include <functional>

namespace solvane::ui::startvars
{
// The command words of SOLVANE_OPEN, compared exactly.
enum class OpenWord
{
    kNone,
    kLoad,
    kAbout,
    kFull,
    kSetup,
    kInput,
    kRetry,
    kSky
};

OpenWord openWord (const juce::String& text);

// The text's leading integer (an optional minus sign and digits), saturated to the int
// range; 0 when there are no leading digits.
int leadingInt (const juce::String& text);

inline constexpr int kMaxKnobHz = 240;

struct StartVars
{
    int knobHz = 0;          // SOLVANE_PERF_KNOB_HZ: 0 none, else 1..240
    bool knobMoves = false;  // SOLVANE_PERF_KNOB_MOVE non-empty (only with a rate)
    int minimiseMs = 0;      // SOLVANE_PERF_MINIMISE seconds as milliseconds; 0 none
    bool fullScreen = false; // SOLVANE_START_FULLSCREEN non-empty
    OpenWord open = OpenWord::kNone;
    bool openAsked = false; // SOLVANE_OPEN non-empty, even with an unknown word
};

using Lookup = std::function<juce::String (const char*)>;
StartVars read (const Lookup& env);
// JUCE's reading of the process environment.
juce::String fromProcess (const char* name);
} // namespace solvane::ui::startvars
