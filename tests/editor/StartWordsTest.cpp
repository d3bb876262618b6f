/*
 * Checks how environment variable text becomes start-up settings: a lenient reader of leading
 * integers, an exact match of open words, and read, which fills a whole record. read takes its
 * lookup as a function, so the cases supply a map and leave the process environment alone. Bad
 * input raises no error in these cases; it gives zero, false or kNone, or is held at the end of a
 * range.
 */
#include "editor/StartWords.h"

#include <gtest/gtest.h>

#include <map>

namespace solvane::tests
{
using namespace solvane::ui::startvars;
namespace
{
TEST (StartWords, LeadingIntegers)
{
    // Trailing letters are ignored, so 60Hz gives 60, but a leading space is not skipped and gives
    // 0. Digits beyond an int saturate instead of wrapping.
    const std::pair<const char*, int> cases[] {
        { "", 0 },
        { "abc", 0 },
        { "60", 60 },
        { "60Hz", 60 },
        { " 60", 0 },
        { "-5", -5 },
        { "99999999999999999999", 2147483647 },
        { "-99999999999999999999", -2147483647 - 1 },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (leadingInt (text), value) << text;
}

TEST (StartWords, VariablesReadIntoTheRecord)
{
    struct Case
    {
        std::map<std::string, std::string> env;
        int knobHz;
        bool moves;
        int minimiseMs;
        bool full;
        OpenWord open;
        bool openAsked;
    };
    // MOVE=1 counts only with a positive rate: at 0 Hz it reads as false. MINIMISE is scaled by
    // 1000, so 3 gives 3000, and a huge value saturates. An unknown word such as Setup gives kNone
    // with openAsked true, which keeps it distinct from an unset variable.
    const Case cases[] {
        { {}, 0, false, 0, false, OpenWord::kNone, false },
        { { { "SOLVANE_PERF_KNOB_HZ", "60" }, { "SOLVANE_PERF_KNOB_MOVE", "1" } }, 60, true, 0, false, OpenWord::kNone, false },
        { { { "SOLVANE_PERF_KNOB_HZ", "0" }, { "SOLVANE_PERF_KNOB_MOVE", "1" } }, 0, false, 0, false, OpenWord::kNone, false },
        // The rate stays within 1..240, however large its digits.
        { { { "SOLVANE_PERF_KNOB_HZ", "1000" } }, 240, false, 0, false, OpenWord::kNone, false },
        { { { "SOLVANE_PERF_KNOB_HZ", "99999999999999999999" } }, 240, false, 0, false, OpenWord::kNone, false },
        { { { "SOLVANE_PERF_KNOB_HZ", "-30" } }, 0, false, 0, false, OpenWord::kNone, false },
        { { { "SOLVANE_PERF_MINIMISE", "3" } }, 0, false, 3000, false, OpenWord::kNone, false },
        { { { "SOLVANE_PERF_MINIMISE", "99999999999" } }, 0, false, 2147483647, false, OpenWord::kNone, false },
        { { { "SOLVANE_START_FULLSCREEN", "yes" }, { "SOLVANE_OPEN", "setup" } }, 0, false, 0, true, OpenWord::kSetup, true },
        { { { "SOLVANE_OPEN", "Setup" } }, 0, false, 0, false, OpenWord::kNone, true },
        { { { "SOLVANE_OPEN", "sky" } }, 0, false, 0, false, OpenWord::kSky, true },
    };
    for (const auto& c : cases)
    {
        const auto v = read ([&] (const char* name)
                             {
                                 const auto it = c.env.find (name);
                                 // An unset variable is handed over as an empty string.
                                 return it == c.env.end() ? juce::String() : juce::String (it->second); });
        // c must stay a reference into the array, since the pointer difference gives the row's
        // index.
        const auto where = ::testing::Message() << "case " << (&c - cases);
        EXPECT_EQ (v.knobHz, c.knobHz) << where;
        EXPECT_EQ (v.knobMoves, c.moves) << where;
        EXPECT_EQ (v.minimiseMs, c.minimiseMs) << where;
        EXPECT_EQ (v.fullScreen, c.full) << where;
        EXPECT_EQ (v.open, c.open) << where;
        EXPECT_EQ (v.openAsked, c.openAsked) << where;
    }
}

TEST (StartWords, OpenWordsAreExact)
{
    const std::pair<const char*, OpenWord> cases[] {
        { "load", OpenWord::kLoad },
        { "about", OpenWord::kAbout },
        { "full", OpenWord::kFull },
        { "setup", OpenWord::kSetup },
        { "input", OpenWord::kInput },
        { "retry", OpenWord::kRetry },
        { "sky", OpenWord::kSky },
        { "SKY", OpenWord::kNone },
        { "setup ", OpenWord::kNone },
        { "", OpenWord::kNone },
    };
    for (const auto& [text, word] : cases)
        EXPECT_EQ (openWord (text), word) << text;
}
} // namespace
} // namespace solvane::tests
