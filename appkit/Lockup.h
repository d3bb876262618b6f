#pragma once
// The two-line brand lockup: the brand's name above the product's name, the second line
// scaled so that its ink is as wide as the first's, the block centred on its ink.

namespace tarnwick::appkit::chrome
{
struct InkExtent
{
    float width = 0, ascent = 0, descent = 0;
};

struct LockupRequest
{
    float size = 0;         // side of the square block, pixels
    float scale = 0;        // first line's font height per pixel of size
    float refHeight = 0;    // font height at which the inks were measured
    InkExtent brandInk;     // first line's ink at refHeight
    InkExtent nameInk;      // second line's ink at refHeight
    float ascender = 0;     // font's ink extent above the baseline, fraction of its height
    float descender = 0;    // and below it
    float gap = 0;          // between the lines, fraction of the first line's height
    float nameScaleMax = 0; // largest second-line height relative to the first
};

struct Lockup
{
    enum Limit
    {
        kAsIs = 0,
        kRaised = 1,
        kLowered = 2
    };

    float brandHeight = 0, nameHeight = 0;
    float ratio = 0, nameScale = 0;
    int limit = kAsIs;
    float brandWidth = 0, nameWidth = 0;
    float brandBaseline = 0, nameBaseline = 0; // from the block's top
    bool valid = false;
};

Lockup lockup (const LockupRequest& q);
} // namespace tarnwick::appkit::chrome
