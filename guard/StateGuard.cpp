#include "guard/StateGuard.h"

#include <algorithm>
#include <cstring>

namespace solvane::guard
{
namespace
{
bool continuation (unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the sequence starting at text[i], or 0 when it is not well formed.
std::size_t sequenceAt (const unsigned char* text, std::size_t size, std::size_t i)
{
    const unsigned char c = text[i];
    if (c < 0x80)
        return 1;

    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c >= 0xe0 && c <= 0xef)
    {
        length = 3;
        if (c == 0xe0)
            low = 0xa0; // overlong below
        else if (c == 0xed)
            high = 0x9f; // surrogates above
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
        length = 4;
        if (c == 0xf0)
            low = 0x90; // overlong below
        else if (c == 0xf4)
            high = 0x8f; // beyond U+10FFFF above
    }
    else
        return 0; // a stray continuation byte, an overlong two-byte lead, or 0xf5..0xff

    if (size - i < length || text[i + 1] < low || text[i + 1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (! continuation (text[i + k]))
            return 0;
    return length;
}

// Reads the markup of a text and counts what a recursive reader would build from it. Stricter
// than a reader: a '<' inside a tag is refused, so that where a tag ends can never be in doubt.
class MarkupScan
{
public:
    MarkupScan (const char* t, std::size_t n)
        : text (t),
          size (n)
    {
    }

    Verdict run()
    {
        while (i < size && text[i] != '\0')
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }
            if (startsWith ("<?"))
                skipPast ("?>");
            else if (startsWith ("<!--"))
                skipPast ("-->");
            else if (startsWith ("<![CDATA["))
                skipPast ("]]>");
            else if (startsWith ("<!"))
                return Verdict::kDeclaration;
            else if (startsWith ("</"))
            {
                depth = std::max (0, depth - 1);
                skipPast (">");
            }
            else if (const auto v = startTag(); v != Verdict::kOk)
                return v;
        }
        return Verdict::kOk;
    }

private:
    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return size - i >= n && std::memcmp (text + i, s, n) == 0;
    }

    // Moves past the next occurrence of `s`, or to the end when there is none.
    void skipPast (const char* s)
    {
        const auto n = std::strlen (s);
        for (; i < size && text[i] != '\0'; ++i)
            if (size - i >= n && std::memcmp (text + i, s, n) == 0)
            {
                i += n;
                return;
            }
        i = size;
    }

    Verdict startTag()
    {
        if (++elements > kMaxElements)
            return Verdict::kTooManyElements;
        if (++depth > kMaxDepth)
            return Verdict::kTooDeep;

        int attributes = 0;
        char quote = 0;
        for (++i; i < size && text[i] != '\0'; ++i)
        {
            const char c = text[i];
            if (c == '<')
                return Verdict::kBadText;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
                if (++attributes > kMaxAttributes)
                    return Verdict::kTooManyAttributes;
            }
            else if (c == '/' && i + 1 < size && text[i + 1] == '>')
            {
                --depth;
                i += 2;
                return Verdict::kOk;
            }
            else if (c == '>')
            {
                ++i;
                return Verdict::kOk;
            }
        }
        return Verdict::kOk;
    }

    const char* text;
    std::size_t size;
    std::size_t i = 0;
    int depth = 0;
    int elements = 0;
};

std::uint32_t littleEndian32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

bool isBase64Char (char c)
{
    // The alphabet of the state texts: '.', 'A'-'Z', 'a'-'z', '0'-'9' and '+'.
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

bool isWellFormedUtf8 (const unsigned char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size;)
    {
        const auto n = sequenceAt (text, size, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

Verdict checkXml (const char* text, std::size_t size, std::size_t limit)
{
    if (size > limit)
        return Verdict::kTooLarge;
    if (text == nullptr || size == 0)
        return Verdict::kNotState;
    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), size))
        return Verdict::kBadText;
    return MarkupScan (text, size).run();
}

Verdict checkBinaryXml (const void* data, std::size_t size, std::uint32_t magic)
{
    if (size > kMaxStateBytes)
        return Verdict::kTooLarge;
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size <= 8 || littleEndian32 (bytes) != magic)
        return Verdict::kNotState;

    // The reader takes the length as a signed int: zero or "negative" means no text.
    const auto length = littleEndian32 (bytes + 4);
    if (length == 0 || length > 0x7fffffffu)
        return Verdict::kNotState;
    return checkXml (reinterpret_cast<const char*> (bytes + 8), std::min<std::size_t> (size - 8, length));
}

Verdict checkBase64 (const char* text, std::size_t length, std::size_t limit)
{
    if (text == nullptr)
        return Verdict::kNotState;
    const auto end = std::find (text, text + length, '\0');
    const auto dot = std::find (text, end, '.');
    if (dot == end || dot == text)
        return Verdict::kNotState;

    std::uint64_t claimed = 0;
    for (auto p = text; p != dot; ++p)
    {
        if (*p < '0' || *p > '9')
            return Verdict::kNotState;
        if (dot - p > 12) // more digits than any bounded size has
            return Verdict::kTooLarge;
        claimed = claimed * 10 + (std::uint64_t) (*p - '0');
    }
    if (claimed > limit)
        return Verdict::kTooLarge;

    const auto chars = (std::uint64_t) (end - dot - 1);
    if (chars > (claimed * 8 + 5) / 6)
        return Verdict::kTooLarge;
    if (! std::all_of (dot + 1, end, isBase64Char))
        return Verdict::kNotState;
    return Verdict::kOk;
}
} // namespace solvane::guard
