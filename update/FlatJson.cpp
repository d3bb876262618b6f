/*
 * Parses one flat JSON object with a cursor that moves forward over borrowed text, and holds the
 * UTF-8 helpers that this parser shares with other code. readFlatObject drives the cursor: for
 * each member it takes a key through string, then a colon, then a value, which picks string,
 * number or literal by the first character. A false from any step ends the parse, and the cursor
 * is not used again. Raw bytes pass through utf8SequenceLength and escapes through hex4 and
 * appendUtf8, so a string that is accepted is well-formed UTF-8 without a NUL.
 */
#include "update/FlatJson.h"

namespace tarnwick::appkit::update::detail
{
namespace
{
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }
// The cast keeps bytes from 0x80 up positive where char is signed; the range tests and masks need
// 0 to 255.
unsigned byteAt (std::string_view t, std::size_t i) { return (unsigned char) t[i]; }
} // namespace

int utf8SequenceLength (std::string_view t, std::size_t i)
{
    if (i >= t.size())
        return 0;
    const auto b = byteAt (t, i);
    if (b < 0x80)
        return 1;

    // Lead bytes, the sequence length and the range of the second byte (no overlong forms,
    // no surrogates, nothing above U+10FFFF).
    struct Lead
    {
        unsigned first, last;
        int length;
        unsigned lo, hi;
    };
    // The second-byte ranges do the strict work: e0 80 80 fails because 80 is below a0, and ed a0
    // 80 because a0 is above 9f. The bytes 80 to c1 and f5 to ff are in no row, so they cannot
    // start a sequence.
    static constexpr Lead kLeads[] = {
        { 0xc2, 0xdf, 2, 0x80, 0xbf },
        { 0xe0, 0xe0, 3, 0xa0, 0xbf },
        { 0xe1, 0xec, 3, 0x80, 0xbf },
        { 0xed, 0xed, 3, 0x80, 0x9f },
        { 0xee, 0xef, 3, 0x80, 0xbf },
        { 0xf0, 0xf0, 4, 0x90, 0xbf },
        { 0xf1, 0xf3, 4, 0x80, 0xbf },
        { 0xf4, 0xf4, 4, 0x80, 0x8f },
    };
    const Lead* lead = nullptr;
    for (const auto& l : kLeads)
        if (b >= l.first && b <= l.last)
            lead = &l;
    if (lead == nullptr)
        return 0;
    const int length = lead->length;
    const unsigned lo = lead->lo, hi = lead->hi;

    // i is below t.size() here, so the subtraction cannot wrap. This test keeps the reads below
    // inside the text.
    if (t.size() - i < (std::size_t) length)
        return 0;
    const auto second = byteAt (t, i + 1);
    if (second < lo || second > hi)
        return 0;
    for (int k = 2; k < length; ++k)
        if ((byteAt (t, i + (std::size_t) k) & 0xc0) != 0x80)
            return 0;
    return length;
}

unsigned decodeUtf8 (std::string_view t, std::size_t i, int length)
{
    // Indexed by sequence length, the mask strips the length marker from the lead byte. For e2 82
    // ac it leaves 2, and the loop then makes 0x82 and 0x20ac. The length must be a nonzero result
    // of utf8SequenceLength.
    static constexpr unsigned kLeadMask[] = { 0, 0x7f, 0x1f, 0x0f, 0x07 };
    unsigned cp = byteAt (t, i) & kLeadMask[length];
    for (int k = 1; k < length; ++k)
        cp = (cp << 6) | (byteAt (t, i + (std::size_t) k) & 0x3f);
    return cp;
}

bool isValidUtf8 (std::string_view t)
{
    for (std::size_t i = 0; i < t.size();)
    {
        if (t[i] == '\0')
            return true;
        const int n = utf8SequenceLength (t, i);
        // A length of 0 has to leave here, since adding it to i would loop forever.
        if (n == 0)
            return false;
        i += (std::size_t) n;
    }
    return true;
}

std::string_view utf8Prefix (std::string_view t, std::size_t maxBytes)
{
    if (t.size() <= maxBytes)
        return t;
    std::size_t end = maxBytes;
    // t[end] is the first byte left out, and it exists because end starts below t.size(). With "a"
    // followed by e2 82 ac and maxBytes 3, end steps back from 3 to 1 and only "a" is kept.
    while (end > 0 && (byteAt (t, end) & 0xc0) == 0x80) // never stop on a continuation byte
        --end;
    return t.substr (0, end);
}

void appendUtf8 (std::string& out, unsigned cp)
{
    // Surrogates are not tested here; Reader::string rules them out before it calls. As an
    // example, 0xe9 takes the second branch and becomes c3 a9.
    if (cp < 0x80)
        out += (char) cp;
    else if (cp < 0x800)
    {
        out += (char) (0xc0 | (cp >> 6));
        out += (char) (0x80 | (cp & 0x3f));
    }
    else if (cp < 0x10000)
    {
        out += (char) (0xe0 | (cp >> 12));
        out += (char) (0x80 | ((cp >> 6) & 0x3f));
        out += (char) (0x80 | (cp & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (cp >> 18));
        out += (char) (0x80 | ((cp >> 12) & 0x3f));
        out += (char) (0x80 | ((cp >> 6) & 0x3f));
        out += (char) (0x80 | (cp & 0x3f));
    }
}

void Reader::skipSpace()
{
    while (pos < length && isSpace (text[pos]))
        ++pos;
}

bool Reader::literal (std::string_view word)
{
    // pos must not exceed length, or the subtraction wraps. A mismatch leaves pos where it was,
    // which lets value try one word after another.
    if (length - pos < word.size() || std::string_view (text + pos, word.size()) != word)
        return false;
    pos += word.size();
    return true;
}

bool Reader::hex4 (unsigned& out)
{
    if (length - pos < 4)
        return false;
    out = 0;
    for (int k = 0; k < 4; ++k)
    {
        const char c = text[pos++];
        unsigned d;
        if (isDigit (c))
            d = (unsigned) (c - '0');
        else if (c >= 'a' && c <= 'f')
            d = (unsigned) (c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = (unsigned) (c - 'A' + 10);
        else
            return false;
        out = out * 16 + d;
    }
    return true;
}

bool Reader::string (std::string& out)
{
    out.clear();
    const std::string_view all (text, length);
    while (pos < length)
    {
        const unsigned char c = (unsigned char) text[pos];
        if (c == '"')
        {
            ++pos;
            return true;
        }
        // Raw control characters, tab and newline among them, must be written as escapes.
        if (c < 0x20)
            return false;
        if (c == '\\')
        {
            if (++pos >= length)
                return false;
            const char e = text[pos++];
            switch (e)
            {
                case '"': out += '"'; break;
                case '/': out += '/'; break;
                case '\\': out += '\\'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    unsigned cp = 0;
                    // Refusing zero keeps NUL out of the text, and a low surrogate may not come
                    // first.
                    if (! hex4 (cp) || cp == 0 || (cp >= 0xdc00 && cp <= 0xdfff))
                        return false;
                    if (cp >= 0xd800 && cp <= 0xdbff)
                    {
                        unsigned low = 0;
                        if (! literal ("\\u") || ! hex4 (low) || low < 0xdc00 || low > 0xdfff)
                            return false;
                        // Each half of the pair brings ten bits: d83d and de00 give 0x10000 + 61 *
                        // 1024 + 512, which is 0x1f600.
                        cp = 0x10000 + (cp - 0xd800) * 1024 + (low - 0xdc00);
                    }
                    appendUtf8 (out, cp);
                    break;
                }
                default: return false;
            }
            continue;
        }
        // Bytes are copied one whole sequence at a time. A sequence cut off by the closing quote
        // fails, since the quote is not a continuation byte.
        const int n = utf8SequenceLength (all, pos);
        if (n == 0)
            return false;
        out.append (text + pos, (std::size_t) n);
        pos += (std::size_t) n;
    }
    return false; // no closing quote
}

bool Reader::number (FlatValue& out)
{
    constexpr std::uint64_t kMaxExact = 9007199254740991ull; // 2^53 - 1
    const bool negative = pos < length && text[pos] == '-';
    if (negative)
        ++pos;
    if (pos >= length || ! isDigit (text[pos]))
        return false;

    std::uint64_t magnitude = 0;
    bool tooBig = false;
    // A leading zero must stand alone: 0 and 0.5 pass, 01 is refused.
    if (text[pos] == '0')
    {
        ++pos;
        if (pos < length && isDigit (text[pos]))
            return false;
    }
    else
        while (pos < length && isDigit (text[pos]))
        {
            // Adding up stops once the bound is passed, so magnitude cannot overflow however many
            // digits come. The digits are still consumed, because a fraction or exponent may
            // follow and make this a real number, whose size does not matter.
            if (! tooBig)
            {
                magnitude = magnitude * 10 + (std::uint64_t) (text[pos] - '0');
                tooBig = magnitude > kMaxExact;
            }
            ++pos;
        }

    // At least one digit, then any more.
    const auto digits = [this]
    {
        if (pos >= length || ! isDigit (text[pos]))
            return false;
        while (pos < length && isDigit (text[pos]))
            ++pos;
        return true;
    };
    bool isReal = false;
    if (pos < length && text[pos] == '.')
    {
        ++pos;
        if (! digits())
            return false;
        isReal = true;
    }
    if (pos < length && (text[pos] == 'e' || text[pos] == 'E'))
    {
        ++pos;
        if (pos < length && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (! digits())
            return false;
        isReal = true;
    }

    if (isReal)
    {
        out.kind = FlatValue::kReal;
        return true;
    }
    if (tooBig)
        return false;
    out.kind = FlatValue::kInteger;
    // The bound on magnitude makes the cast and the negation fit.
    out.integer = negative ? -(std::int64_t) magnitude : (std::int64_t) magnitude;
    return true;
}

bool Reader::value (FlatValue& out)
{
    out = {};
    if (pos >= length)
        return false;
    const char c = text[pos];
    if (c == '"')
    {
        ++pos;
        out.kind = FlatValue::kString;
        return string (out.text);
    }
    if (c == '-' || isDigit (c))
        return number (out);
    if (literal ("true") || literal ("false"))
    {
        out.kind = FlatValue::kBool;
        // pos is just past the word, so the character four back is 't' for true and 'a' for false.
        out.boolean = text[pos - 1] == 'e' && text[pos - 4] == 't';
        return true;
    }
    if (literal ("null"))
    {
        out.kind = FlatValue::kNull;
        return true;
    }
    return false; // objects, arrays and anything else
}

bool readFlatObject (std::string_view all, std::vector<Member>& members)
{
    members.clear();
    Reader r { all.data(), all.size(), 0 };
    r.skipSpace();
    if (! r.literal ("{"))
        return false;
    r.skipSpace();
    // The empty object is handled apart because the loop below insists on a key.
    if (r.literal ("}"))
    {
        r.skipSpace();
        return r.atEnd();
    }

    for (;;)
    {
        r.skipSpace();
        // A member beyond the limit refuses the whole object. Asking for a quote here also refuses
        // a trailing comma.
        if ((int) members.size() >= kMaxMembers || ! r.literal ("\""))
            return false;
        Member m;
        if (! r.string (m.key))
            return false;
        for (const auto& earlier : members)
            if (earlier.key == m.key)
                return false;
        r.skipSpace();
        if (! r.literal (":"))
            return false;
        r.skipSpace();
        if (! r.value (m.value))
            return false;
        members.push_back (std::move (m));
        r.skipSpace();
        if (r.literal (","))
            continue;
        if (! r.literal ("}"))
            return false;
        r.skipSpace();
        // Only white space may follow the closing brace.
        return r.atEnd();
    }
}
} // namespace tarnwick::appkit::update::detail
