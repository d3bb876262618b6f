/*
 * Checks letter-spaced text in three stages: the glyph positions, the shift that places the ink in
 * a box, and the painted pixels. The pixel tests share drawn(), which paints white text on a
 * transparent 240 by 40 image, and read the result with samePixels() or inkBounds(). Expected
 * positions are worked out from the font height and the tracking, so no stored image is needed.
 */
#include "appkit/Tracked.h"
#include "appkit/BrandFonts.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

TEST (TrackedLine, GlyphNMovesNTimesTrackingTimesHeight)
{
    const auto font = brand::wordmarkFont (12.0f);
    const juce::String text ("PRO MODE");
    auto plain = chrome::trackedLine (font, text, 0.0f);
    auto tracked = chrome::trackedLine (font, text, 0.16f);

    juce::GlyphArrangement reference;
    reference.addLineOfText (font, text, 0.0f, 0.0f);
    // These two counts are asserted because the loop below uses one index for all three
    // arrangements. The space in the text counts as a glyph, giving 8.
    ASSERT_EQ (plain.getNumGlyphs(), reference.getNumGlyphs());
    ASSERT_EQ (tracked.getNumGlyphs(), text.length());
    for (int n = 0; n < tracked.getNumGlyphs(); ++n)
    {
        EXPECT_FLOAT_EQ (plain.getGlyph (n).getLeft(), reference.getGlyph (n).getLeft()) << n;
        // Tracking is a fraction of the height: 0.16 * 12 = 1.92 per glyph. Glyph 0 stays put and
        // glyph 7 moves 13.44.
        EXPECT_NEAR (tracked.getGlyph (n).getLeft() - plain.getGlyph (n).getLeft(), n * 1.92f, 1e-4f) << n;
        EXPECT_FLOAT_EQ (tracked.getGlyph (n).getBaselineY(), 0.0f);
    }
}

TEST (TrackedShift, PlacesByHorizontalFlagsAndAlwaysCentresVertically)
{
    const juce::Rectangle<float> ink (3.0f, -9.0f, 40.0f, 12.0f); // left edge 3, width 40
    const juce::Rectangle<float> r (100.0f, 50.0f, 200.0f, 30.0f);
    const float ascent = 9.0f, descent = 3.0f;
    // With the baseline at 68 the text spans 59 to 71, whose middle is the box's centre, 65.
    const float baseline = 65.0f + 3.0f; // centre + (ascent - descent) / 2

    struct Case
    {
        juce::Justification j;
        float left; // where the ink's left edge lands
    };
    // Right means 300 - 40 = 260 and centred 200 - 20 = 180. Flags without left or right centre
    // the ink, and right wins when both are set.
    const Case cases[] = {
        { juce::Justification::left, 100.0f },
        { juce::Justification::centredLeft, 100.0f },
        { juce::Justification::topLeft, 100.0f },
        { juce::Justification::bottomLeft, 100.0f },
        { juce::Justification::right, 260.0f },
        { juce::Justification::centredRight, 260.0f },
        { juce::Justification::topRight, 260.0f },
        { juce::Justification::bottomRight, 260.0f },
        { juce::Justification::centred, 180.0f },
        { juce::Justification::horizontallyCentred, 180.0f },
        { juce::Justification::centredTop, 180.0f },
        { juce::Justification::centredBottom, 180.0f },
        { juce::Justification::top, 180.0f },
        { juce::Justification::verticallyCentred, 180.0f },
        { juce::Justification (juce::Justification::left | juce::Justification::right), 260.0f },
        { juce::Justification::horizontallyJustified, 180.0f },
    };
    for (const auto& c : cases)
    {
        const auto shift = chrome::trackedShift (ink, r, ascent, descent, c.j);
        EXPECT_FLOAT_EQ (ink.getX() + shift.x, c.left) << c.j.getFlags();
        EXPECT_FLOAT_EQ (shift.y, baseline) << c.j.getFlags();
    }
}

namespace
{
juce::Image drawn (const juce::String& text, float tracking, juce::Justification j)
{
    juce::Image image (juce::Image::ARGB, 240, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    chrome::drawTracked (g, text, { 0.0f, 0.0f, 240.0f, 40.0f }, brand::wordmarkFont (14.0f), tracking, j);
    return image;
}

// Walks the size of `a` only, so both images must have the same dimensions, as those from drawn()
// do.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (DrawTracked, NegativeTrackingDrawsWithoutSpacingAndEmptyTextDrawsNothing)
{
    // Negative tracking counts as zero, so the letters never close up and the two images match
    // exactly.
    EXPECT_TRUE (samePixels (drawn ("SOLVANE", -0.3f, juce::Justification::centred),
                             drawn ("SOLVANE", 0.0f, juce::Justification::centred)));
    EXPECT_TRUE (inkBounds (drawn ("", 0.2f, juce::Justification::centred)).isEmpty());
}

TEST (DrawTracked, TrackingWidensTheInkAndJustificationMovesIt)
{
    const auto tight = inkBounds (drawn ("SOLVANE", 0.0f, juce::Justification::left));
    const auto wide = inkBounds (drawn ("SOLVANE", 0.2f, juce::Justification::left));
    // Seven letters have six gaps: 6 * 0.2 * 14 = 16.8 pixels. The tolerance absorbs the rounding
    // of ink to whole pixels.
    EXPECT_NEAR (wide.getWidth() - tight.getWidth(), 6 * 0.2f * 14.0f, 2.0);
    EXPECT_LE (tight.getX(), 2);

    const auto right = inkBounds (drawn ("SOLVANE", 0.2f, juce::Justification::topRight));
    // The ink itself must reach the edge at 240; counting a gap after the last letter would pull
    // it 2.8 pixels left.
    EXPECT_GE (right.getRight(), 238);
    // Vertically centred whatever the justification says.
    EXPECT_EQ (right.getY(), wide.getY());
    EXPECT_NEAR (wide.getCentreY(), 20, 2);
}
} // namespace solvane::tests
