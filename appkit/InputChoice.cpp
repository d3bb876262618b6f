/*
 * Converts an input choice between its 1-based text, its 0-based fields and a packed word. Text is
 * parsed strictly and yields nullopt on any error, while fromWord accepts every word and turns an
 * unknown kind into single.
 */
#include "appkit/InputChoice.h"

#include <algorithm>

namespace tarnwick::appkit
{
namespace
{
// One or two decimal digits with a value of 1 to 64 (a leading zero is accepted).
std::optional<int> inputNumber (const std::string& text)
{
    // The length limit also bounds the value at 99, so the sum below can't overflow.
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxDeviceInputs)
        return std::nullopt;
    return value;
}

std::uint32_t clampedInput (int channel)
{
    // Keeps a negative or large index from spilling into the neighbouring fields of the word.
    return (std::uint32_t) std::clamp (channel, 0, kMaxDeviceInputs - 1);
}
} // namespace

bool InputChoice::sameAs (const InputChoice& other) const
{
    const auto k = kindOrSingle();
    return k == other.kindOrSingle() && first == other.first && (k == kSingle || second == other.second);
}

std::optional<InputChoice> InputChoice::fromText (const std::string& text)
{
    // Splits at the first separator only; in "1+2+3" the right part is "2+3", which inputNumber
    // rejects. A missing side, as in "+2", fails as empty.
    const auto at = text.find_first_of ("+/");
    if (at == std::string::npos)
    {
        const auto n = inputNumber (text);
        if (! n)
            return std::nullopt;
        return InputChoice { kSingle, *n - 1, 0 };
    }

    const auto left = inputNumber (text.substr (0, at));
    const auto right = inputNumber (text.substr (at + 1));
    if (! left || ! right)
        return std::nullopt;
    return InputChoice { text[at] == '+' ? kSummed : kPair, *left - 1, *right - 1 };
}

std::string InputChoice::toText() const
{
    const auto k = kindOrSingle();
    if (k == kSingle)
        return std::to_string (first + 1);
    return std::to_string (first + 1) + (k == kSummed ? "+" : "/") + std::to_string (second + 1);
}

std::uint32_t InputChoice::toWord() const
{
    // A pair on inputs 3 and 4 holds 2 and 3, and packs as 0x20203.
    return ((std::uint32_t) kind << 16) | (clampedInput (first) << 8) | clampedInput (second);
}

InputChoice InputChoice::fromWord (std::uint32_t word)
{
    InputChoice c;
    c.kind = (std::uint8_t) ((word >> 16) & 0xffu);
    c.kind = c.kindOrSingle();
    c.first = (int) ((word >> 8) & 0xffu);
    c.second = (int) (word & 0xffu);
    return c;
}
} // namespace tarnwick::appkit
