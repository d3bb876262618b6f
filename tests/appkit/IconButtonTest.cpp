/*
 * Pins down the icon shapes, the placement of the 24 x 24 icon grid and the opacity of a painted
 * IconButton. The first two tests call static functions and compare geometry, so they need no
 * component. The last one paints a real button into an image through strongestAlpha and judges its
 * state from the pixels.
 */
#include "appkit/IconButton.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using tarnwick::appkit::IconButton;

namespace
{
bool samePath (const juce::Path& a, const juce::Path& b)
{
    return a.toString() == b.toString();
}

// The largest alpha of any pixel a button paints.
int strongestAlpha (IconButton& b)
{
    // The image starts fully transparent, so whatever alpha is found later was painted by the
    // button.
    juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    {
        juce::Graphics g (image);
        // Passing false applies the component's own alpha level too, so dimming by that route
        // would also be measured.
        b.paintEntireComponent (g, false);
    }
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());
    return most;
}
} // namespace

TEST (IconButton, KindsOutsideTheTableDrawTheDownwardArrow)
{
    const auto down = IconButton::iconFor (IconButton::kDownload);
    for (int kind : { 12, -1, 10 })
    {
        const auto icon = IconButton::iconFor (kind);
        EXPECT_TRUE (samePath (icon.stroked, down.stroked)) << kind;
        EXPECT_TRUE (icon.filled.isEmpty()) << kind;
    }
    // Without this check the loop above would also pass if every kind gave the same arrow.
    EXPECT_FALSE (samePath (IconButton::iconFor (IconButton::kUpload).stroked, down.stroked));
    // The gear is filled, the circular arrow is stroked with a filled head, the rest stroked.
    EXPECT_TRUE (IconButton::iconFor (IconButton::kGear).stroked.isEmpty());
    EXPECT_FALSE (IconButton::iconFor (IconButton::kGear).filled.isEmpty());
    for (int kind : { IconButton::kTurnLeft, IconButton::kTurnRight })
    {
        EXPECT_FALSE (IconButton::iconFor (kind).stroked.isEmpty());
        EXPECT_FALSE (IconButton::iconFor (kind).filled.isEmpty());
    }
}

TEST (IconButton, GridFitsCentredKeepingItsProportions)
{
    struct Case
    {
        juce::Rectangle<float> bounds;
        bool framed;
        juce::Rectangle<float> grid; // where the 24 x 24 grid lands
    };
    const Case cases[] = {
        { { 0, 0, 30, 30 }, false, { 6, 6, 18, 18 } },            // inset 0.2 x 30
        { { 0, 0, 30, 30 }, true, { 8.4f, 8.4f, 13.2f, 13.2f } }, // inset 0.28 x 30
        { { 0, 0, 90, 30 }, false, { 36, 6, 18, 18 } },           // wider than high: centred, square
        { { 0, 0, 2, 2 }, false, { 0.4f, 0.4f, 1.2f, 1.2f } },
    };
    for (const auto& c : cases)
    {
        // One rectangle checks scale and offset together. In 90 x 30 the inset comes from the
        // shorter side: 0.2 x 30 = 6 leaves 18, the scale is 18 / 24 = 0.75 and x is (90 - 18) / 2
        // = 36.
        const auto grid = juce::Rectangle<float> (0, 0, 24, 24).transformedBy (IconButton::gridTransform (c.bounds, c.framed, IconButton::kGear));
        EXPECT_NEAR (grid.getX(), c.grid.getX(), 1e-3f) << c.bounds.toString();
        EXPECT_NEAR (grid.getY(), c.grid.getY(), 1e-3f) << c.bounds.toString();
        EXPECT_NEAR (grid.getWidth(), c.grid.getWidth(), 1e-3f) << c.bounds.toString();
        EXPECT_NEAR (grid.getHeight(), c.grid.getHeight(), 1e-3f) << c.bounds.toString();
    }
    // The anticlockwise arrow mirrors the grid: its left edge lands where the right edge was.
    const auto t = IconButton::gridTransform ({ 0, 0, 30, 30 }, false, IconButton::kTurnLeft);
    // Points are used here because a transformed rectangle is a bounding box and would hide the
    // flip. The map is x' = 24 - 0.75x.
    EXPECT_NEAR (juce::Point<float> (0, 0).transformedBy (t).x, 24.0f, 1e-3f);
    EXPECT_NEAR (juce::Point<float> (24, 0).transformedBy (t).x, 6.0f, 1e-3f);
}

TEST (IconButton, DisabledIconsAreFaint)
{
    IconButton b (IconButton::kGear);
    b.setSize (30, 30);
    // An opaque colour makes the measured alpha the icon's own opacity.
    b.iconColour = juce::Colours::white;
    EXPECT_NEAR (strongestAlpha (b), 0.82 * 255, 3); // idle, not hovered
    b.setEnabled (false);
    EXPECT_NEAR (strongestAlpha (b), 0.35 * 255, 3);
    EXPECT_EQ (b.getName(), "icon");
}
} // namespace solvane::tests
