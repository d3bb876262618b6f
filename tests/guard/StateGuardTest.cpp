// The checks that every state input passes before a parser sees it.
#include "guard/StateGuard.h"
#include "support/StateMutator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace solvane::tests
{
namespace
{
using solvane::guard::Verdict;
namespace guard = solvane::guard;

// The openers come first and the closers after, so the innermost element sits at exactly the given
// depth: nested (2) is "<a><a></a></a>". An opener with attributes still matches the default
// closer.
std::string nested (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// Adds no closers or separators, so it serves both for siblings ("<p/><p/>") and for a run of tags
// that is never closed.
std::string repeated (const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The attribute names differ, since XML forbids duplicates within a tag: withAttributes (2) is <a
// x0="1" x1="1"/>. The count is then the one thing that can be refused.
std::string withAttributes (int n)
{
    std::string s = "<a";
    for (int i = 0; i < n; ++i)
        s += " x" + std::to_string (i) + "=\"1\"";
    return s + "/>";
}

// One row of the tables below, shared by the XML, binary and Base64 tests. The text is a
// std::string so that a row can hold a NUL; such rows pass an explicit length, because a plain
// literal would stop at the NUL.
struct XmlCase
{
    const char* what;
    std::string text;
    Verdict expected;
};

TEST (StateGuard, XmlText)
{
    // Limits are tested from both sides: depth 32 passes and 33 fails, 16 attributes pass and 17
    // fail. The root counts as an element, so 1000 siblings make 1001 and pass, while 1024 make
    // 1025 and fail. kOk does not mean well-formed: an unclosed comment passes, as the guard
    // leaves syntax to the parser.
    const std::vector<XmlCase> cases {
        { "a state as we write it", validStateXml(), Verdict::kOk },
        { "letters of every sequence length", "<a n=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\">\xf4\x8f\xbf\xbf</a>", Verdict::kOk },
        { "truncated two-byte sequence at the end", "<a>x</a>\xc3", Verdict::kBadText },
        { "truncated three-byte sequence at the end", "<a>x</a>\xe2\x82", Verdict::kBadText },
        { "truncated four-byte sequence at the end", "<a>x</a>\xf0\x9f\x98", Verdict::kBadText },
        { "stray continuation byte", "<a>\x80</a>", Verdict::kBadText },
        { "overlong '/' in two bytes", "<a>\xc0\xaf</a>", Verdict::kBadText },
        { "overlong '/' in three bytes", "<a>\xe0\x80\xaf</a>", Verdict::kBadText },
        { "overlong '/' in four bytes", "<a>\xf0\x80\x80\xaf</a>", Verdict::kBadText },
        { "surrogate", "<a>\xed\xa0\x80</a>", Verdict::kBadText },
        { "beyond U+10FFFF", "<a>\xf4\x90\x80\x80</a>", Verdict::kBadText },
        { "byte 0xff", "<a>\xff</a>", Verdict::kBadText },
        { "depth 32", nested (32), Verdict::kOk },
        { "depth 33", nested (33), Verdict::kTooDeep },
        { "depth 100", nested (100), Verdict::kTooDeep },
        { "depth 10,000", nested (10000), Verdict::kTooDeep },
        { "depth 10,000, never closed", repeated ("<a>", 10000), Verdict::kTooDeep },
        { "'/>' inside a value does not close", nested (40, "<a v=\"/>\">"), Verdict::kTooDeep },
        { "'>' inside a value does not end the tag", nested (40, "<a v='>'>"), Verdict::kTooDeep },
        { "a thousand siblings", "<r>" + repeated ("<p/>", 1000) + "</r>", Verdict::kOk },
        { "too many elements", "<r>" + repeated ("<p/>", 1024) + "</r>", Verdict::kTooManyElements },
        { "16 attributes", withAttributes (16), Verdict::kOk },
        { "17 attributes", withAttributes (17), Verdict::kTooManyAttributes },
        { "'<' inside a tag", "<a v=\"<b>\"/>", Verdict::kBadText },
        { "DOCTYPE with entities", "<!DOCTYPE a [<!ENTITY x \"&x;&x;\">]><a>&x;</a>", Verdict::kDeclaration },
        { "comment, CDATA and processing instruction", "<?xml version=\"1.0\"?><!-- <a><a> --><a><![CDATA[<b><b>]]></a>", Verdict::kOk },
        { "comment hiding nothing", "<a><!-- -- --></a>", Verdict::kOk },
        { "unclosed comment", "<a><!-- <b><b>", Verdict::kOk },
        { "a NUL ends what readers see", std::string ("<a/>\0", 5) + nested (100), Verdict::kOk },
        { "bytes after a NUL are still text", std::string ("<a/>\0\xc3", 6), Verdict::kBadText },
        { "empty", "", Verdict::kNotState },
    };
    // Pointer and size are passed rather than a C string, so bytes behind an embedded NUL reach
    // the guard as well.
    for (const auto& c : cases)
        EXPECT_EQ (guard::checkXml (c.text.data(), c.text.size()), c.expected) << c.what;

    // One byte over the default bound. With the bound raised to the text's own size the same bytes
    // pass, so the bound is inclusive; four bytes against a bound of three fail.
    const std::string huge (guard::kMaxStateBytes + 1, ' ');
    EXPECT_EQ (guard::checkXml (huge.data(), huge.size()), Verdict::kTooLarge);
    EXPECT_EQ (guard::checkXml (huge.data(), huge.size(), huge.size()), Verdict::kOk); // a larger bound
    EXPECT_EQ (guard::checkXml ("<a/>", 4, 3), Verdict::kTooLarge);
}

// The blob is four magic bytes, a four-byte length and the text from byte 8. The guard has to
// judge the same span a reader takes, the smaller of the length field and the bytes present, or
// the two could disagree about where the text ends.
TEST (StateGuard, BinaryXmlIsCheckedOverTheBytesAReaderTakes)
{
    constexpr std::uint32_t kMagic = 0x21324356;
    const auto valid = binaryXml (validStateXml());
    // Overwrites bytes 4 to 7, lowest byte first, so 100 becomes 64 00 00 00 in hex. The string
    // comes in by value, which leaves the caller's blob unchanged; it must hold at least eight
    // bytes.
    auto withLength = [] (std::string s, std::uint32_t n)
    {
        for (int i = 0; i < 4; ++i)
            s[(std::size_t) (4 + i)] = (char) ((n >> (8 * i)) & 0xff);
        return s;
    };
    // 24 bytes whose text ends inside a three-byte sequence.
    const auto cut = binaryXml ("<a>12345678</a>\xe2").substr (0, 24);
    // The length field stops the text inside a multi-byte sequence that the buffer completes.
    const auto lengthInside = withLength (binaryXml ("<a>\xe2\x82\xac</a>"), 4);

    // The length is read as signed, so 0xffffffff is -1 and refused. 2^31 - 1 passes because the
    // buffer then sets the end. A length of 4 in front of "<a>" and a three-byte letter keeps one
    // byte of that letter, hence kBadText.
    const std::vector<XmlCase> cases {
        { "a state as we write it", valid, Verdict::kOk },
        { "the 24-byte state", cut, Verdict::kBadText },
        { "length inside a sequence", lengthInside, Verdict::kBadText },
        { "length zero", withLength (valid, 0), Verdict::kNotState },
        { "length negative", withLength (valid, 0xffffffffu), Verdict::kNotState },
        { "length 2^31 - 1, longer than the buffer", withLength (valid, 0x7fffffffu), Verdict::kOk },
        { "length shorter than the text", withLength (valid, 100), Verdict::kOk },
        { "deep text", binaryXml (nested (10000)), Verdict::kTooDeep },
        { "wrong magic", "XXXX" + valid.substr (4), Verdict::kNotState },
        { "header only", valid.substr (0, 8), Verdict::kNotState },
        { "nothing", "", Verdict::kNotState },
    };
    for (const auto& c : cases)
        EXPECT_EQ (guard::checkBinaryXml (c.text.data(), c.text.size(), kMagic), c.expected) << c.what;
    // The size claims 100 bytes, so the null pointer itself has to be noticed before the header is
    // read.
    EXPECT_EQ (guard::checkBinaryXml (nullptr, 100, kMagic), Verdict::kNotState);
}

TEST (StateGuard, Base64Text)
{
    // A size of n bytes needs n * 8 / 6 characters, rounded up: 3 bytes need 4, so a fifth is
    // refused, and 48 bytes need 64, one for each letter of the alphabet. Fewer characters are
    // accepted. Only the first dot separates; a later one is data. Unlike in checkXml, what
    // follows a NUL is not looked at.
    const std::vector<XmlCase> cases {
        { "three bytes", "3.AAAA", Verdict::kOk },
        { "no bytes", "0.", Verdict::kOk },
        { "fewer characters than the size", "300.AAAA", Verdict::kOk },
        { "the whole alphabet", "48.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+.", Verdict::kOk },
        { "ends at a NUL", std::string ("3.AAAA\0junk", 11), Verdict::kOk },
        { "size -1", "-1.AAAA", Verdict::kNotState },
        { "size 2^31 - 1", "2147483647.AAAA", Verdict::kTooLarge },
        { "size 20 digits", "99999999999999999999.AAAA", Verdict::kTooLarge },
        { "size just over the bound", "16777217.AAAA", Verdict::kTooLarge },
        { "size with a sign", "+3.AAAA", Verdict::kNotState },
        { "size with spaces", " 3.AAAA", Verdict::kNotState },
        { "more characters than the size needs", "3.AAAAA", Verdict::kTooLarge },
        { "a character outside the alphabet", "3.AA/A", Verdict::kNotState },
        { "no size", ".AAAA", Verdict::kNotState },
        { "no dot", "AAAA", Verdict::kNotState },
        { "empty", "", Verdict::kNotState },
    };
    for (const auto& c : cases)
        EXPECT_EQ (guard::checkBase64 (c.text.data(), c.text.size()), c.expected) << c.what;
    EXPECT_EQ (guard::checkBase64 ("2000.A", 6, 1000), Verdict::kTooLarge);
}

TEST (StateGuard, MutatedStatesNeverTripTheGuard)
{
    // Run under the sanitizers as part of the test command: an over-read in the checks fails it.
    constexpr std::uint32_t kMagic = 0x21324356;
    const auto valid = binaryXml (validStateXml());
    StateMutator mutator (16);
    // Counted so that the test cannot pass with one branch idle: if every mutant were refused, the
    // UTF-8 check on accepted text would never run.
    int accepted = 0, refused = 0;
    for (int i = 0; i < 4000; ++i)
    {
        const auto blob = mutator.mutate (valid);
        // An exact-size copy, so that a read past the end is a read past an allocation.
        const std::vector<char> bytes (blob.begin(), blob.end());
        const auto verdict = guard::checkBinaryXml (bytes.data(), bytes.size(), kMagic);
        (verdict == Verdict::kOk ? accepted : refused)++;
        // For an accepted blob the reader's span is worked out again here, independently of the
        // guard, and must be whole UTF-8.
        if (verdict == Verdict::kOk)
        {
            std::uint32_t length = 0;
            // The cast to unsigned char comes first, as a char of 0x80 or more could otherwise be
            // sign-extended and set the higher bits of the length.
            for (int b = 0; b < 4; ++b)
                length |= (std::uint32_t) (unsigned char) bytes[(std::size_t) (4 + b)] << (8 * b);
            // The subtraction cannot wrap: a blob of eight bytes or fewer has no text and is not
            // accepted.
            const auto taken = std::min<std::size_t> (bytes.size() - 8, length);
            ASSERT_TRUE (guard::isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes.data() + 8), taken)) << i;
        }
        // The mutant's text also goes through the two text checks, where only the reading matters
        // and the verdicts are dropped. The start is clamped because a mutant may be shorter than
        // the header; it then gives an empty string.
        const std::string text (bytes.begin() + std::min<std::size_t> (8, bytes.size()), bytes.end());
        guard::checkXml (text.data(), text.size());
        guard::checkBase64 (text.data(), text.size());
    }
    // Both sides are exercised.
    EXPECT_GT (accepted, 100);
    EXPECT_GT (refused, 100);
}
} // namespace
} // namespace solvane::tests
