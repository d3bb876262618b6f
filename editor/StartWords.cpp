/*
 * Reads the start-up settings into one StartVars record through a lookup function that the caller
 * supplies, so read works on made-up values as well as on fromProcess. Numbers pass through
 * leadingInt and the command through openWord. Text that neither recognises turns into 0 or kNone
 * rather than an error, which leaves the matching fields at their defaults.
 */
#include "editor/StartWords.h"

#include <limits>

namespace solvane::ui::startvars
{
OpenWord openWord (const juce::String& text)
{
    static const std::pair<const char*, OpenWord> kWords[] {
        { "load", OpenWord::kLoad },
        { "about", OpenWord::kAbout },
        { "full", OpenWord::kFull },
        { "setup", OpenWord::kSetup },
        { "input", OpenWord::kInput },
        { "retry", OpenWord::kRetry },
        { "sky", OpenWord::kSky },
    };
    for (const auto& [word, value] : kWords)
        if (text == word)
            return value;
    return OpenWord::kNone;
}

int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    long long v = 0;
    // Capping at one past the int maximum on each digit keeps a long run of digits from
    // overflowing v. The extra one is needed for negatives: 2147483648 negated is exactly the int
    // minimum.
    for (; *p >= '0' && *p <= '9'; ++p)
        v = std::min (v * 10 + (long long) (*p - '0'), (long long) std::numeric_limits<int>::max() + 1);
    if (negative)
        return (int) std::max (-v, (long long) std::numeric_limits<int>::min());
    return (int) std::min (v, (long long) std::numeric_limits<int>::max());
}

StartVars read (const Lookup& env)
{
    StartVars v;
    const int hz = leadingInt (env ("SOLVANE_PERF_KNOB_HZ"));
    if (hz > 0)
    {
        v.knobHz = std::min (hz, kMaxKnobHz);
        v.knobMoves = env ("SOLVANE_PERF_KNOB_MOVE").isNotEmpty();
    }
    const int seconds = leadingInt (env ("SOLVANE_PERF_MINIMISE"));
    // Multiplied as long long because 3000000 seconds is 3000000000 ms, beyond int; the result is
    // held at 2147483647.
    if (seconds > 0)
        v.minimiseMs = (int) std::min ((long long) seconds * 1000, (long long) std::numeric_limits<int>::max());
    v.fullScreen = env ("SOLVANE_START_FULLSCREEN").isNotEmpty();
    const auto open = env ("SOLVANE_OPEN");
    v.openAsked = open.isNotEmpty();
    v.open = openWord (open);
    return v;
}

juce::String fromProcess (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}
} // namespace solvane::ui::startvars
