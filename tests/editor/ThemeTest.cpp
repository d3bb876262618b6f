/*
 * Pins the editor's colours to exact ARGB values and checks how caps text is spaced and placed.
 * Spacing is measured on glyph positions against a line laid out directly in the wordmark font.
 * Placement is measured on pixels: capsInk draws into a blank image and returns the bounds of what
 * was inked, and the cases are compared with a centred reference.
 */
#include "Fixtures.h"

#include "appkit/BrandFonts.h"
#include "editor/Theme.h"

namespace solvane::tests
{
namespace theme = solvane::theme;

TEST (Theme, Palette)
{
    struct Case
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    };
    // The top byte is alpha. line and lineHi are violet at alpha 0x1f and 0x3d, about 12 and 24
    // percent, so a change to violet has to be carried into both.
    const Case cases[] = {
        { "bg", theme::bg, 0xff0b0b11 },
        { "panel", theme::panel, 0xff111119 },
        { "panelHi", theme::panelHi, 0xff191926 },
        { "well", theme::well, 0xff08080d },
        { "line", theme::line, 0x1f9778ff },
        { "lineHi", theme::lineHi, 0x3d9778ff },
        { "text", theme::text, 0xffdedde8 },
        { "textDim", theme::textDim, 0x99ffffff },
        { "textFaint", theme::textFaint, 0x5cffffff },
        { "violet", theme::violet, 0xff9778ff },
        { "lilac", theme::lilac, 0xffb9a6ff },
        { "orange", theme::orange, 0xffff8a3d },
        { "ground", solvane::kGround, 0xff101019 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;
    EXPECT_EQ (theme::violet, tarnwick::appkit::brand::violet);
}

TEST (Theme, IntervalInk)
{
    struct Case
    {
        int semitones;
        juce::uint32 argb;
    };
    // An interval without an ink gives fully transparent 0. The sign matters: 12 and -12 have
    // different inks, and 24 has one while -24 has none.
    const Case cases[] = {
        { 5, 0xff2e6bff },
        { 7, 0xffff2bd6 },
        { 12, 0xffff8a3d },
        { 19, 0xff00e5ff },
        { 24, 0xffc6ff1f },
        { -12, 0xff19ff7a },
        { 0, 0 },
        { -5, 0 },
        { 3, 0 },
        { 36, 0 },
        { -24, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (theme::intervalInk (c.semitones).getARGB(), c.argb) << c.semitones;
}

TEST (Theme, CapsLineSpacingGrowsWithTheGlyphIndex)
{
    auto plain = theme::capsLine ("FREEZE", 12.0f, 0.0f);
    // Tracking is a fraction of the font height: 12 x 0.16 = 1.92 px per glyph index, so the first
    // glyph stays put and the sixth moves 5 x 1.92 = 9.6 px.
    auto tracked = theme::capsLine ("FREEZE", 12.0f, 0.16f);
    juce::GlyphArrangement reference;
    reference.addLineOfText (tarnwick::appkit::brand::wordmarkFont (12.0f), "FREEZE", 0.0f, 0.0f);
    // An assertion, because the loop below indexes six glyphs.
    ASSERT_EQ (tracked.getNumGlyphs(), 6);
    for (int n = 0; n < 6; ++n)
    {
        EXPECT_FLOAT_EQ (plain.getGlyph (n).getLeft(), reference.getGlyph (n).getLeft());
        EXPECT_NEAR (tracked.getGlyph (n).getLeft() - plain.getGlyph (n).getLeft(), n * 1.92f, 1e-4f) << n;
    }
}

namespace
{
juce::Rectangle<int> capsInk (juce::Justification j, const juce::String& text = "ON")
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so that its drawing has
        // reached the image.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        theme::drawCaps (g, text, { 0.0f, 0.0f, 200.0f, 40.0f }, 12.0f, 0.12f, j);
    }
    return inkBounds (image);
}
} // namespace

TEST (Theme, DrawCapsPlacesByTheHorizontalFlagsAndAlwaysCentresVertically)
{
    const auto reference = capsInk (juce::Justification::centred);
    ASSERT_FALSE (reference.isEmpty());
    EXPECT_NEAR (reference.getCentreX(), 100, 2);
    EXPECT_NEAR (reference.getCentreY(), 20, 2);

    struct Case
    {
        juce::Justification j;
        int where; // -1 left edge, 0 centre, +1 right edge
    };
    // top has no horizontal flag and is expected in the centre, like the explicitly centred cases.
    const Case cases[] = {
        { juce::Justification::topLeft, -1 },
        { juce::Justification::centredLeft, -1 },
        { juce::Justification::bottomLeft, -1 },
        { juce::Justification::topRight, 1 },
        { juce::Justification::centredRight, 1 },
        { juce::Justification::bottomRight, 1 },
        { juce::Justification::centredTop, 0 },
        { juce::Justification::centredBottom, 0 },
        { juce::Justification::top, 0 },
        { juce::Justification::horizontallyCentred, 0 },
    };
    for (const auto& c : cases)
    {
        const auto ink = capsInk (c.j);
        // Exact equality with the centred reference shows that top and bottom flags have no effect
        // on the height at which the text sits.
        EXPECT_EQ (ink.getY(), reference.getY()) << c.j.getFlags();
        EXPECT_EQ (ink.getHeight(), reference.getHeight()) << c.j.getFlags();
        if (c.where < 0)
            EXPECT_LE (ink.getX(), 2) << c.j.getFlags();
        else if (c.where > 0)
            EXPECT_GE (ink.getRight(), 198) << c.j.getFlags();
        else
            EXPECT_EQ (ink.getX(), reference.getX()) << c.j.getFlags();
    }
    EXPECT_TRUE (capsInk (juce::Justification::centred, "").isEmpty());
}
} // namespace solvane::tests
