/*
 * Checks how an InputChoice is read from text, written back as text and packed into a 32-bit word,
 * and how input numbers become bits of a 64-bit mask. Text counts inputs from 1 while the fields
 * count from 0, so "64/1" stands for 63 and 0.
 */
#include <gtest/gtest.h>

#include "appkit/InputChoice.h"

namespace solvane::tests
{
using tarnwick::appkit::InputChoice;

namespace
{
// The expected choice is compared only when valid is true; refused texts leave it at its defaults.
struct TextCase
{
    const char* text;
    bool valid;
    InputChoice expected;
};
} // namespace

TEST (InputChoice, TextForms)
{
    constexpr auto S = InputChoice::kSingle, M = InputChoice::kSummed, P = InputChoice::kPair;
    // Numbers run from 1 to 64, so "64" gives 63 while "0" and "65" are refused. At most one
    // separator may join two numbers, and blanks or signs are refused.
    const TextCase cases[] = {
        { "3", true, { S, 2, 0 } },
        { "1+2", true, { M, 0, 1 } },
        { "2/1", true, { P, 1, 0 } },
        { "64", true, { S, 63, 0 } },
        { "07", true, { S, 6, 0 } }, // a leading zero is accepted
        { "64/01", true, { P, 63, 0 } },
        { "5/5", true, { P, 4, 4 } },
        { "", false, {} },
        { "0", false, {} },
        { "65", false, {} },
        { "123", false, {} },
        { "1+", false, {} },
        { "+2", false, {} },
        { "/", false, {} },
        { "1+2+3", false, {} },
        { "1+2/3", false, {} },
        { " 1", false, {} },
        { "1 ", false, {} },
        { "1 + 2", false, {} },
        { "-1", false, {} },
        { "+1", false, {} },
        { "0+1", false, {} },
        { "1/65", false, {} },
        { "a", false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.text + "\"");
        const auto got = InputChoice::fromText (c.text);
        // This has to be an ASSERT: it leaves the test before an empty result could be
        // dereferenced below.
        ASSERT_EQ (got.has_value(), c.valid);
        if (! c.valid)
            continue;
        EXPECT_EQ (got->kind, c.expected.kind);
        EXPECT_EQ (got->first, c.expected.first);
        EXPECT_EQ (got->second, c.expected.second);
    }
}

TEST (InputChoice, WritesTextAndWordThatReadBack)
{
    struct Case
    {
        InputChoice choice;
        const char* text;
        std::uint32_t word;
    };
    // The kind starts at bit 16, first at bit 8 and second at bit 0: a pair of 63 and 0 packs as
    // 02, 3f, 00.
    const Case cases[] = {
        { { InputChoice::kSingle, 2, 0 }, "3", 0x000200 },
        { { InputChoice::kSummed, 0, 1 }, "1+2", 0x010001 },
        { { InputChoice::kPair, 63, 0 }, "64/1", 0x023f00 },
        { { 7, 4, 9 }, "5", 0x070409 }, // an unknown kind writes as single
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.choice.toText(), c.text);
        EXPECT_EQ (c.choice.toWord(), c.word);
        // Reading starts from the table's word rather than from toWord's result, so each direction
        // is checked on its own.
        const auto back = InputChoice::fromWord (c.word);
        EXPECT_TRUE (back.sameAs (c.choice)) << c.text;
    }

    // Inputs outside 0..63 are clamped into the word, never spill into the kind.
    EXPECT_EQ ((InputChoice { InputChoice::kPair, 200, -5 }.toWord()), 0x023f00u);
}

TEST (InputChoice, MasksNeverShiftBySixtyFour)
{
    using tarnwick::appkit::inputBit;
    using tarnwick::appkit::lowInputsMask;
    // Shifting a 64-bit value by 64 or by a negative count is undefined in C++, so the values at
    // and past both ends are tested beside the last ordinary ones.
    EXPECT_EQ (lowInputsMask (0), 0u);
    EXPECT_EQ (lowInputsMask (-3), 0u);
    EXPECT_EQ (lowInputsMask (4), 0xfu);
    EXPECT_EQ (lowInputsMask (63), 0x7fffffffffffffffull);
    EXPECT_EQ (lowInputsMask (64), ~0ull);
    EXPECT_EQ (lowInputsMask (70), ~0ull);
    EXPECT_EQ (inputBit (63), 0x8000000000000000ull);
    EXPECT_EQ (inputBit (64), 0u);
    EXPECT_EQ (inputBit (-1), 0u);
}
} // namespace solvane::tests
