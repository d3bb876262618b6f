// Bounded reading of saved states: the "filterState" text and state files.
#include "standalone/StateBlob.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
using juce::state_blob::Decoded;

// Checks two bounded readers against tables of cases: one decodes JUCE's base64 text, the other
// loads a file, and both are given the largest size allowed. Each case starts with a buffer
// holding four known bytes, so a refusal, which must leave them, can be told from a success, which
// replaces them.
juce::String encode (size_t size)
{
    juce::MemoryBlock block (size);
    // The cast keeps the low eight bits, so the pattern runs 3, 10, 17 and wraps: index 36 gives
    // 255, index 37 gives 6.
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (i * 7 + 3);
    return block.toBase64Encoding();
}

struct DecodeCase
{
    const char* name;
    juce::String text;
    juce::int64 limit;
    Decoded expected;
    size_t size; // decoded size when ok
};

TEST (StateBlob, DecodeRefusesMalformedAndOversizedText)
{
    // The text is a decimal byte count, a dot, then the encoded data. 4294967296 is 2^32 and would
    // wrap to 0 in 32 bits, yet must be refused as too large. In the long-text case the count says
    // 4, but 100 characters of 6 bits carry 75 bytes.
    const std::vector<DecodeCase> cases {
        { "small state", encode (100), 1024, Decoded::kOk, 100 },
        { "empty state", "0.", 1024, Decoded::kOk, 0 },
        { "exactly the limit", encode (1024), 1024, Decoded::kOk, 1024 },
        { "one byte over", encode (1025), 1024, Decoded::kTooLarge, 0 },
        { "absent", "", 1024, Decoded::kMalformed, 0 },
        { "no size", ".abc", 1024, Decoded::kMalformed, 0 },
        { "no dot", "abcdef", 1024, Decoded::kMalformed, 0 },
        { "negative size", "-5.abc", 1024, Decoded::kMalformed, 0 },
        { "size overflowing int", "4294967296.abc", juce::state_blob::kMaxBytes, Decoded::kTooLarge, 0 },
        { "twenty-digit size", "99999999999999999999.a", juce::state_blob::kMaxBytes, Decoded::kTooLarge, 0 },
        { "small size, long text", "4." + juce::String::repeatedString ("A", 100), 1024, Decoded::kTooLarge, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock out ("keep", 4);
        const auto result = juce::state_blob::decode (c.text, out, c.limit);
        EXPECT_EQ (result, c.expected);
        if (c.expected == Decoded::kOk)
        {
            // JUCE's own decoder supplies the expected bytes, which also covers the literal text
            // that did not come from encode.
            juce::MemoryBlock original;
            original.fromBase64Encoding (c.text);
            EXPECT_EQ (out.getSize(), c.size);
            EXPECT_EQ (out, original);
        }
        else
        {
            EXPECT_EQ (out, juce::MemoryBlock ("keep", 4)); // untouched
        }
    }
}

TEST (StateBlob, ReadFileRefusesMissingAndOversizedFiles)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto dir = folder.getFile();

    struct FileCase
    {
        const char* name;
        int bytes; // -1: no file
        bool ok;
    };
    const std::vector<FileCase> cases { { "missing", -1, false },
                                        { "empty", 0, true },
                                        { "small", 10, true },
                                        { "exactly the limit", 64, true },
                                        { "one byte over", 65, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = dir.getChildFile (c.name);
        if (c.bytes >= 0)
        {
            // The letter x takes one byte in UTF-8, so the character count is the file size: 64
            // just fits the limit, 65 does not.
            ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", c.bytes)));
        }

        juce::MemoryBlock out ("keep", 4);
        EXPECT_EQ (juce::state_blob::readFile (file, out, 64), c.ok);
        EXPECT_EQ (out.getSize(), c.ok ? (size_t) c.bytes : 4u);
    }

    EXPECT_FALSE (juce::state_blob::readFile (dir, *std::make_unique<juce::MemoryBlock>(), 64)); // a folder
    dir.deleteRecursively();
}
} // namespace
} // namespace solvane::tests
