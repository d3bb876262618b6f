#pragma once
// The interval palette: one colour per interval the effect offers, and the tints the sky
// derives from it.
#include <array>
#include <cstdint>

namespace solvane::sky
{
struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

struct Palette
{
    struct Row
    {
        int interval;      // semitones
        std::uint32_t rgb; // 0xRRGGBB
    };

    static constexpr std::array<Row, 6> kRows { {
        { 12, 0xFF8A3Du },
        { 24, 0xC6FF1Fu },
        { 7, 0xFF2BD6u },
        { 19, 0x00E5FFu },
        { 5, 0x2E6BFFu },
        { -12, 0x19FF7Au },
    } };

    static bool known (int interval);
    // The row's colour (0..1 per channel); white for an interval not in the palette.
    static Rgb colour (int interval);
    // The colour with its saturation limited to 0.35.
    static Rgb tint (int interval);
    // The tint of the doubled interval when the palette knows it, else the interval's own.
    static Rgb topTint (int interval);
    // sRGB to linear light, each channel clamped to 0..1 first.
    static Rgb linear (Rgb srgb);
};
} // namespace solvane::sky
