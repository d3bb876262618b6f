/*
 * Checks how the brand mark is recoloured and that it stays readable when small. The mark is drawn
 * in three greys, and a tint replaces the lightest and gives two darker shades for the others.
 * Tinted copies are cached, so the tests compare pointers as well as colours. The colours are read
 * by walking the drawable's tree into a set.
 */
#include "appkit/BrandMark.h"
#include "support/Painting.h"

#include <gtest/gtest.h>
#include <set>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
// Visits the node and then its children, depth first. Gradient and image fills are passed over,
// and repeated colours collapse in the set.
void collectFills (const juce::Component& node, std::set<juce::uint32>& out)
{
    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (&node))
        if (shape->getFill().isColour())
            out.insert (shape->getFill().colour.getARGB());
    for (auto* child : node.getChildren())
        collectFills (*child, out);
}

// A null drawable gives an empty set, so a comparison fails instead of crashing.
std::set<juce::uint32> fillsOf (const juce::Drawable* d)
{
    std::set<juce::uint32> fills;
    if (d != nullptr)
        collectFills (*d, fills);
    return fills;
}
} // namespace

TEST (BrandMark, MarkFillTable)
{
    struct Case
    {
        juce::uint32 original, tint, expected;
    };
    // Channels are rounded to the nearest value: 151 x 0.8 = 120.8 gives 121 (0x79), and 138 x 0.8
    // = 110.4 gives 110 (0x6e).
    const Case cases[] = {
        { 0xffffffff, 0xff9778ff, 0xff9778ff },
        { 0xff999999, 0xff9778ff, 0xff7960cc }, // 151, 120, 255 x 0.8
        { 0xff444444, 0xff9778ff, 0xff443673 }, // x 0.45
        { 0xff999999, 0x80ff8a3d, 0x80cc6e31 }, // alpha of the tint kept
        { 0xff444444, 0x80ff8a3d, 0x80733e1b },
        { 0xffffffff, 0x00000000, 0x00000000 },
        { 0xff123456, 0xff9778ff, 0xff123456 }, // not one of the three: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ (brand::markFill (juce::Colour (c.original), juce::Colour (c.tint)).getARGB(), c.expected)
            << std::hex << c.original << " under " << c.tint;
}

TEST (BrandMark, TheMarkIsDrawnInExactlyTheThreeFills)
{
    const auto* mark = brand::pelloMarkIn (juce::Colours::white);
    ASSERT_NE (mark, nullptr);
    EXPECT_EQ (fillsOf (mark), (std::set<juce::uint32> { 0xffffffff, 0xff999999, 0xff444444 }));
}

TEST (BrandMark, TintsAreMadeOnceAndWhiteIsTheMarkItself)
{
    const auto* white = brand::pelloMarkIn (juce::Colours::white);
    // The cache outlives a single test, so sizes are compared with this starting value and not
    // with fixed numbers. The later + 1 needs a violet that nothing in the same run has asked for
    // before.
    const auto before = brand::detail::tintCacheSize();
    EXPECT_EQ (brand::pelloMarkIn (juce::Colours::white), white);
    EXPECT_EQ (brand::detail::tintCacheSize(), before);

    const juce::Colour violet (0xff9778ffu);
    const auto* tinted = brand::pelloMarkIn (violet);
    ASSERT_NE (tinted, nullptr);
    EXPECT_NE (tinted, white);
    EXPECT_EQ (brand::pelloMarkIn (violet), tinted);
    EXPECT_EQ (brand::detail::tintCacheSize(), before + 1);
    EXPECT_EQ (fillsOf (tinted), (std::set<juce::uint32> { 0xff9778ff, 0xff7960cc, 0xff443673 }));
    // The untinted mark is untouched by tinting.
    EXPECT_EQ (fillsOf (white), (std::set<juce::uint32> { 0xffffffff, 0xff999999, 0xff444444 }));
}

TEST (BrandMark, ATintEqualToOneOfTheFillsIsAppliedOnce)
{
    // White becomes #999999 here; it must not then be darkened again as if it had been grey.
    const auto* grey = brand::pelloMarkIn (juce::Colour (0xff999999u));
    ASSERT_NE (grey, nullptr);
    // 153 x 0.8 = 122.4 gives 0x7a and 153 x 0.45 = 68.85 gives 0x45. Darkening twice would lose
    // 0x999999 from the set.
    EXPECT_EQ (fillsOf (grey), (std::set<juce::uint32> { 0xff999999, 0xff7a7a7a, 0xff454545 }));
}

TEST (BrandMark, StaysLegibleAt39Pixels)
{
    const auto* mark = brand::pelloMarkIn (juce::Colours::white);
    ASSERT_NE (mark, nullptr);
    juce::Image image (juce::Image::ARGB, 39, 39, true);
    {
        // The inner scope ends the drawing context before the pixels are read.
        juce::Graphics g (image);
        mark->drawWithin (g, { 0.0f, 0.0f, 39.0f, 39.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    // Each of the three fills still covers whole pixels of its own at that size.
    int bright = 0, mid = 0, dark = 0;
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 39; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Skips blended edge pixels, so only practically opaque ones count. The fills are
            // greys, so red alone tells them apart: 0x99 and 0x44 lie in the middle of the two
            // ranges below.
            if (c.getAlpha() < 250)
                continue;
            const int v = c.getRed();
            bright += v > 0xf0;
            mid += v > 0x90 && v < 0xa0;
            dark += v > 0x3c && v < 0x4c;
        }
    EXPECT_GT (bright, 60);
    EXPECT_GT (mid, 60);
    EXPECT_GT (dark, 60);
}
} // namespace solvane::tests
