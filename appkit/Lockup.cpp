/*
 * Sizes and places two lines of text in a square by arithmetic on measured ink alone. A request
 * first has to pass acceptable; then lockup derives the heights, checks twice that they fit and
 * sets valid only at the end. Callers must test valid, since a refused request comes back as
 * zeros.
 */
#include "appkit/Lockup.h"

#include <initializer_list>

namespace tarnwick::appkit::chrome
{
namespace
{
constexpr float kHuge = 1e30f;
constexpr float kMinNameScale = 0.9f;

// NaN fails these comparisons and infinity fails the upper bound, so neither reaches the divisions
// in lockup.
bool positive (float v) { return v > 0.0f && v < kHuge; }
bool nonNegative (float v) { return v >= 0.0f && v < kHuge; }

bool acceptable (const LockupRequest& q)
{
    for (float v : { q.size, q.scale, q.refHeight, q.brandInk.width, q.nameInk.width,
                     q.brandInk.ascent, q.nameInk.ascent, q.ascender })
        if (! positive (v))
            return false;
    for (float v : { q.nameInk.descent, q.descender, q.gap })
        if (! nonNegative (v))
            return false;
    return q.nameScaleMax >= kMinNameScale && q.nameScaleMax < kHuge;
}
} // namespace

Lockup lockup (const LockupRequest& q)
{
    Lockup out;
    if (! acceptable (q))
        return out;

    out.brandHeight = q.size * q.scale;
    const float limit = q.size * 1.00001f;

    // With brand ink 90 wide and name ink 120 the ratio is 0.75, which is raised to 0.9: the name
    // then comes out at 108 to the brand's 90.
    out.ratio = q.brandInk.width / q.nameInk.width;
    out.nameScale = out.ratio;
    if (out.ratio < kMinNameScale)
    {
        out.nameScale = kMinNameScale;
        out.limit = Lockup::kRaised;
    }
    else if (out.ratio > q.nameScaleMax)
    {
        out.nameScale = q.nameScaleMax;
        out.limit = Lockup::kLowered;
    }

    // Reserves room for the tallest name allowed, from the font's own extents, so this test gives
    // the same answer whatever the name is.
    const float reserved = (q.nameScaleMax * (q.ascender + q.descender) + q.ascender + q.gap) * out.brandHeight;
    if (! (reserved <= limit))
        return {};

    out.nameHeight = out.brandHeight * out.nameScale;
    const float inkHeight = (q.brandInk.ascent / q.refHeight + q.gap) * out.brandHeight
                            + (q.nameInk.ascent + q.nameInk.descent) / q.refHeight * out.nameHeight;
    if (! (inkHeight <= limit))
        return {};

    out.brandWidth = q.brandInk.width * out.brandHeight / q.refHeight;
    out.nameWidth = q.nameInk.width * out.nameHeight / q.refHeight;

    const float top = (q.size - inkHeight) / 2.0f;
    out.brandBaseline = top + q.brandInk.ascent / q.refHeight * out.brandHeight;
    out.nameBaseline = out.brandBaseline + q.gap * out.brandHeight
                       + q.nameInk.ascent / q.refHeight * out.nameHeight;
    out.valid = true;
    return out;
}
} // namespace tarnwick::appkit::chrome
