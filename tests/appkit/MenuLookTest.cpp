/*
 * Checks the popup menu look: the box of a section header, the colours and font it gives to JUCE,
 * and its headers once painted. A theme with a typeface is tested against fixed values, and an
 * empty theme against JUCE's own LookAndFeel_V4, which it must match.
 */
#include "appkit/MenuLook.h"
#include "appkit/BrandFonts.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
// The five colours all differ, so two mixed-up colour ids would make a comparison fail.
const chrome::MenuColours kColours { juce::Colour (0xff202030u), juce::Colour (0xffdedde8u),
                                     juce::Colour (0x99ffffffu), juce::Colour (0x599778ffu),
                                     juce::Colours::white };

chrome::ChromeTheme themed()
{
    chrome::ChromeTheme t;
    t.face = brand::wordmarkTypeface();
    t.tracking = 0.06f;
    return t;
}
} // namespace

TEST (MenuLook, SectionHeaderBox)
{
    struct Case
    {
        juce::Rectangle<int> area, box;
    };
    // The box is inset by 12 at the left and right and takes the upper 80 % of the height. In the
    // last case 16 - 24 would be negative, so the width stops at 0, and 9 x 0.8 = 7.2 becomes 7.
    const Case cases[] = {
        { { 0, 0, 200, 24 }, { 12, 0, 184, 19 } }, // 24 x 0.8 = 19.2, towards zero
        { { 5, 30, 100, 20 }, { 17, 30, 84, 16 } },
        { { 0, 0, 16, 9 }, { 12, 0, 0, 7 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chrome::sectionHeaderBox (c.area), c.box) << c.area.toString();
}

TEST (MenuLook, TakesTheColoursAndTheThemesType)
{
    chrome::MenuLook look (themed(), kColours);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), kColours.background);
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), kColours.text);
    EXPECT_EQ (look.findColour (juce::PopupMenu::headerTextColourId), kColours.headerText);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), kColours.highlightedBackground);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), kColours.highlightedText);

    const auto font = look.getPopupMenuFont();
    EXPECT_EQ (font.getTypefaceName(), "Michroma");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    // The theme's tracking arrives as JUCE's extra kerning factor, which is relative to the font
    // height.
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.06f);
    EXPECT_FLOAT_EQ (look.fontAt (12.0f).getHeight(), 12.0f);
}

TEST (MenuLook, WithoutATypefaceItIsJucesLook)
{
    chrome::MenuLook look (chrome::ChromeTheme {}, kColours);
    juce::LookAndFeel_V4 plain;
    EXPECT_EQ (look.getPopupMenuFont(), plain.getPopupMenuFont());
    EXPECT_EQ (look.fontAt (12.0f), juce::Font (12.0f));

    // Section headers are drawn exactly as JUCE draws them.
    plain.setColour (juce::PopupMenu::headerTextColourId, kColours.headerText);
    // Both looks draw the same text, area and colour onto transparent images, so a differing pixel
    // can only come from the font or the way the header is drawn.
    juce::Image ours (juce::Image::ARGB, 200, 24, true), juces (juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g (ours);
        look.drawPopupMenuSectionHeader (g, { 0, 0, 200, 24 }, "Inputs");
    }
    {
        juce::Graphics g (juces);
        plain.drawPopupMenuSectionHeader (g, { 0, 0, 200, 24 }, "Inputs");
    }
    // ASSERT stops at the first differing pixel instead of reporting up to 4800 of them.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (ours.getPixelAt (x, y), juces.getPixelAt (x, y)) << x << "," << y;
}

TEST (MenuLook, SectionHeaderSitsInItsBox)
{
    chrome::MenuLook look (themed(), kColours);
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (image);
        // Capitals have no descenders here, so the ink's bottom shows where the baseline sits. The
        // box is 30 x 0.8 = 24 high and starts at x = 12, and the limits below leave a few pixels
        // for glyph margins and antialiasing.
        look.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "INPUT");
    }
    const auto ink = inkBounds (image);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getX(), 12);
    EXPECT_LE (ink.getX(), 14);
    EXPECT_LE (ink.getBottom(), 24 + 1); // above 80 % of the row
    EXPECT_GE (ink.getBottom(), 24 - 4); // sitting on the box's bottom
}
} // namespace solvane::tests
