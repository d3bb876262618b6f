/*
 * Looks up an interval's colour by a linear search of the palette rows and derives softer tints
 * from it. The packed value becomes 0..1 channels first, then the saturation is capped. These
 * results are sRGB, so the conversion to linear light comes last.
 */
#include "sky/Palette.h"

#include <algorithm>
#include <cmath>

namespace solvane::sky
{
namespace
{
constexpr float kMaxSaturation = 0.35f;

const Palette::Row* find (int interval)
{
    for (const auto& row : Palette::kRows)
        if (row.interval == interval)
            return &row;
    return nullptr;
}

float toLinear (float c)
{
    c = std::clamp (c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

bool Palette::known (int interval)
{
    return find (interval) != nullptr;
}

Rgb Palette::colour (int interval)
{
    const auto* row = find (interval);
    if (row == nullptr)
        return { 1.0f, 1.0f, 1.0f };
    return { (float) ((row->rgb >> 16) & 0xFF) / 255.0f,
             (float) ((row->rgb >> 8) & 0xFF) / 255.0f,
             (float) (row->rgb & 0xFF) / 255.0f };
}

Rgb Palette::tint (int interval)
{
    const Rgb c = colour (interval);
    const float hi = std::max ({ c.r, c.g, c.b });
    const float lo = std::min ({ c.r, c.g, c.b });
    if (hi <= 0.0f)
        return {};
    const float saturation = (hi - lo) / hi;
    if (saturation <= kMaxSaturation)
        return c;
    // Each channel moves toward the brightest, which keeps hue and peak: interval 12 has
    // saturation 0.761, so k is 0.46 and blue rises from 0.239 to 0.65.
    const float k = kMaxSaturation / saturation;
    return { hi - (hi - c.r) * k, hi - (hi - c.g) * k, hi - (hi - c.b) * k };
}

Rgb Palette::topTint (int interval)
{
    return tint (known (2 * interval) ? 2 * interval : interval);
}

Rgb Palette::linear (Rgb c)
{
    return { toLinear (c.r), toLinear (c.g), toLinear (c.b) };
}
} // namespace solvane::sky
