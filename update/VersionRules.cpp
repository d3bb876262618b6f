/*
 * Reads version text in two ways: a strict splitter decides whether text is a complete triple, and
 * a lenient reader turns text into numbers. Comparison runs the strict check first, so a remote
 * that the lenient reader would cut short or zero is refused before its numbers count. Picking a
 * release from a list reuses that comparison, so both rank versions alike. Nothing here keeps
 * state between calls.
 */
#include "update/VersionRules.h"

namespace tarnwick::appkit::update
{
namespace
{
// Keeps each part at or below 999999, so neither a part nor the sum of three overflows a 32-bit
// unsigned.
constexpr int kMaxDigits = 6;

bool isDigit (char c) { return c >= '0' && c <= '9'; }

std::string_view withoutV (std::string_view t)
{
    if (! t.empty() && (t[0] == 'v' || t[0] == 'V'))
        t.remove_prefix (1);
    return t;
}

// Splits an exact triple; false unless t is three runs of 1 to 6 digits joined by single dots.
bool splitTriple (std::string_view t, std::string_view (&runs)[3])
{
    int part = 0;
    std::size_t start = 0;
    // Goes one step past the last character so that the end closes the final run as a dot would;
    // "1.2." therefore fails on an empty third run.
    for (std::size_t i = 0; i <= t.size(); ++i)
    {
        if (i == t.size() || t[i] == '.')
        {
            const auto n = i - start;
            if (part > 2 || n < 1 || n > (std::size_t) kMaxDigits)
                return false;
            runs[part++] = t.substr (start, n);
            start = i + 1;
        }
        else if (! isDigit (t[i]))
            return false;
    }
    return part == 3;
}

unsigned valueOf (std::string_view digits)
{
    unsigned v = 0;
    for (char c : digits)
        v = v * 10 + (unsigned) (c - '0');
    return v;
}

bool isZero (const Version& v) { return v.major == 0 && v.minor == 0 && v.patch == 0; }
} // namespace

Version parseSemver (std::string_view text)
{
    text = withoutV (text);
    unsigned parts[3] = { 0, 0, 0 };
    int part = 0, digits = 0;
    for (char c : text)
    {
        if (isDigit (c))
        {
            // Leading zeros count too, and parts already read are dropped: "1.2.0000003" gives
            // 0.0.0.
            if (++digits > kMaxDigits)
                return {};
            parts[part] = parts[part] * 10 + (unsigned) (c - '0');
        }
        else if (c == '.' && part < 2)
        {
            ++part;
            digits = 0;
        }
        else
            break;
    }
    return { parts[0], parts[1], parts[2] };
}

std::string siteVersion (std::string_view text)
{
    const auto v = parseSemver (text);
    return std::to_string (v.major) + "." + std::to_string (v.minor) + "." + std::to_string (v.patch);
}

bool isTriple (std::string_view text)
{
    std::string_view runs[3];
    return splitTriple (withoutV (text), runs);
}

bool remoteIsNewer (std::string_view current, std::string_view remote)
{
    if (! isTriple (remote))
        return false;
    const auto r = parseSemver (remote);
    if (isZero (r))
        return false;
    if (current.empty() || ! isTriple (current))
        return true;
    const auto c = parseSemver (current);
    // The first differing part decides, as numbers: 1.10.0 beats 1.9.9 because 10 > 9.
    if (r.major != c.major)
        return r.major > c.major;
    if (r.minor != c.minor)
        return r.minor > c.minor;
    return r.patch > c.patch;
}

bool isSiteVersion (std::string_view text)
{
    std::string_view runs[3];
    if (text.empty() || ! isDigit (text[0]) || ! splitTriple (text, runs))
        return false;
    for (auto run : runs)
        if (run.size() > 1 && run[0] == '0')
            return false;
    return valueOf (runs[0]) + valueOf (runs[1]) + valueOf (runs[2]) != 0;
}

int highestOf (const std::vector<Listed>& listed, std::string_view prefix)
{
    int best = -1;
    std::string_view bestVersion;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const auto& entry = listed[i];
        if (! entry.usable || entry.tag.size() <= prefix.size() || entry.tag.substr (0, prefix.size()) != prefix)
            continue;
        const auto rest = entry.tag.substr (prefix.size());
        if (! isTriple (rest) || isZero (parseSemver (rest)))
            continue;
        // Only a strictly higher version replaces the best: 1.9.0, v1.10.0, 1.10.0 gives index 1.
        if (best < 0 || remoteIsNewer (bestVersion, rest))
        {
            best = (int) i;
            bestVersion = rest;
        }
    }
    return best;
}
} // namespace tarnwick::appkit::update
