#pragma once
// Which interface inputs feed the effect: one input on both sides, two inputs summed, or a
// stereo pair. The short text form ("3", "1+2", "1/2", 1-based) is what is remembered per
// interface; the packed word is how the choice crosses to the audio thread in one piece.
#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::appkit
{
// The device inputs a router and a meter can tell apart; a device with more is cut to these.
constexpr int kMaxDeviceInputs = 64;

// The mask of inputs 0..count - 1 (count clamped to 0..64), formed without shifting by 64.
constexpr std::uint64_t lowInputsMask (int count)
{
    return count <= 0 ? 0u : count >= kMaxDeviceInputs ? ~std::uint64_t { 0 }
                                                       : (std::uint64_t { 1 } << count) - 1u;
}

// Bit `channel` of a mask; 0 for a channel outside 0..63.
constexpr std::uint64_t inputBit (int channel)
{
    return channel < 0 || channel >= kMaxDeviceInputs ? 0u : std::uint64_t { 1 } << channel;
}

struct InputChoice
{
    static constexpr std::uint8_t kSingle = 0; // `first` on every side
    static constexpr std::uint8_t kSummed = 1; // `first` and `second` at half gain each, on every side
    static constexpr std::uint8_t kPair = 2;   // `first` on the left, `second` on the right

    std::uint8_t kind = kSingle;
    int first = 0;  // 0-based device input, 0..63
    int second = 0; // 0-based device input, 0..63; 0 for a single input

    // Any kind byte other than summed or pair counts as single.
    std::uint8_t kindOrSingle() const { return kind == kSummed || kind == kPair ? kind : kSingle; }

    // Same kind and inputs; `second` is compared only for summed and pair choices.
    bool sameAs (const InputChoice& other) const;

    static std::optional<InputChoice> fromText (const std::string& text);
    std::string toText() const;

    // Kind in bits 16..23, `first` in bits 8..15, `second` in bits 0..7, each input clamped to
    // 0..63.
    std::uint32_t toWord() const;
    static InputChoice fromWord (std::uint32_t word);
};
} // namespace tarnwick::appkit
