#pragma once
// Numbers for the art's text files, written the same in every locale.
#include <charconv>
#include <string>

namespace solvane::art
{
// The value with a fixed number of decimals; a negative value that rounds to zero loses its sign.
inline std::string number (double value, int decimals)
{
    char text[64];
    const auto end = std::to_chars (text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string s (text, end);
    if (s[0] == '-' && s.find_first_not_of ("-0.") == std::string::npos)
        s.erase (0, 1);
    return s;
}
} // namespace solvane::art
