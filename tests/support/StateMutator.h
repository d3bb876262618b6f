// Damaged versions of a valid state blob for the fuzz runs: seeded, so every run tries the
// same cases, and aimed at what readers trip over (bytes of multi-byte sequences, markup
// characters, truncation, repeated spans that deepen the nesting, a changed length field).
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace solvane::tests
{
// JUCE's binary XML form: magic, little-endian text length, the text and a closing NUL.
inline std::string binaryXml (const std::string& xml)
{
    std::string out ("\x56\x43\x32\x21", 4);
    const auto n = (std::uint32_t) xml.size();
    for (int i = 0; i < 4; ++i)
        out += (char) ((n >> (8 * i)) & 0xff);
    out += xml;
    out += '\0';
    return out;
}

// A state as the plug-in writes it: the root with its flags, the compare tree with the live
// parameters and two registers.
inline std::string validStateXml()
{
    std::string params;
    for (const char* p : { "<PARAM id=\"amount\" value=\"0.6\"/>", "<PARAM id=\"interval\" value=\"0.0\"/>",
                           "<PARAM id=\"decay\" value=\"4.0\"/>", "<PARAM id=\"tone\" value=\"8890.0\"/>",
                           "<PARAM id=\"mix\" value=\"35.0\"/>", "<PARAM id=\"predelay\" value=\"120.0\"/>",
                           "<PARAM id=\"voiceb\" value=\"3.0\"/>", "<PARAM id=\"freeze\" value=\"0.0\"/>" })
        params += p;
    const auto state = "<Solvane preset=\"Octave cloud\" presetIndex=\"1\">" + params + "</Solvane>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SolvaneState version=\"1\" bypass=\"0\" showVoiceB=\"1\" showBloom=\"1\" showDuck=\"0\" pro=\"1\">"
           "<Workspace schema=\"1\" count=\"4\" active=\"1\"><Live>"
           + state + "</Live><Snaps><Snap i=\"0\">" + state + "</Snap><Snap i=\"1\"/><Snap i=\"2\">" + state
           + "</Snap><Snap i=\"3\"/></Snaps></Workspace></SolvaneState>";
}

class StateMutator
{
public:
    explicit StateMutator (std::uint32_t seed)
        : random (seed)
    {
    }

    std::string mutate (std::string s)
    {
        const int edits = 1 + (int) below (4);
        for (int e = 0; e < edits && ! s.empty(); ++e)
        {
            switch (below (7))
            {
                case 0: // flip one bit
                    s[below (s.size())] ^= (char) (1u << below (8));
                    break;
                case 1: // a byte that readers treat specially
                {
                    static const char kSpecial[] = { '\0', '<', '>', '/', '"', '&', '=', '\x80', '\xbf', '\xc0',
                                                     '\xc3', '\xe2', '\xed', '\xf0', '\xf4', '\xff' };
                    s[below (s.size())] = kSpecial[below (sizeof (kSpecial))];
                    break;
                }
                case 2: // cut the end off, often inside a multi-byte sequence placed just before
                {
                    const auto at = 8 + below (s.size() > 8 ? s.size() - 8 : 1);
                    s.resize (std::min (at, s.size()));
                    if (below (2) == 0)
                        s += (below (2) == 0) ? "\xe2\x82" : "\xc3";
                    break;
                }
                case 3: // repeat a span many times (deepens the nesting when it holds a start tag)
                {
                    const auto from = below (s.size());
                    const auto length = 1 + below (std::min<std::size_t> (40, s.size() - from));
                    const auto span = s.substr (from, length);
                    std::string repeated;
                    for (std::size_t k = 0, n = 1 + below (200); k < n; ++k)
                        repeated += span;
                    s.insert (from, repeated);
                    break;
                }
                case 4: // a new length field: zero, "negative", huge, or a little off
                    if (s.size() >= 8)
                    {
                        static const std::uint32_t kLengths[] = { 0u, 0xffffffffu, 0x7fffffffu, 0x80000000u, 1u };
                        std::uint32_t n = below (2) == 0 ? kLengths[below (5)] : (std::uint32_t) (s.size() - 8 - below (8));
                        for (int i = 0; i < 4; ++i)
                            s[(std::size_t) (4 + i)] = (char) ((n >> (8 * i)) & 0xff);
                    }
                    break;
                case 5: // a value that is no number
                {
                    static const char* const kValues[] = { "nan", "inf", "-inf", "1e39", "-1e300", "", "0x10", "\xc3\xa9" };
                    const auto at = s.find ("value=\"", below (s.size()));
                    if (at != std::string::npos)
                        s.insert (at + 7, kValues[below (8)]);
                    break;
                }
                default: // drop a span
                {
                    const auto from = below (s.size());
                    s.erase (from, 1 + below (std::min<std::size_t> (64, s.size() - from)));
                    break;
                }
            }
        }
        return s;
    }

private:
    std::size_t below (std::size_t n) { return n == 0 ? 0 : (std::size_t) (random() % n); }

    std::mt19937 random;
};
} // namespace solvane::tests
