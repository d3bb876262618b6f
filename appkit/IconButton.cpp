/*
 * Draws a button's icon by building paths on a fixed 24-unit grid and mapping them into the
 * button's bounds. On each paint iconFor picks the shapes for `kind`, gridTransform supplies the
 * mapping, and paintButton applies it to both paths before drawing over the optional frame and
 * hover fill. Nothing is cached, so a changed kind, colour or size shows at the next repaint. The
 * builders append to the path they are given, with y growing downwards.
 */
#include "appkit/IconButton.h"

namespace tarnwick::appkit
{
namespace
{
constexpr float kGrid = 24.0f;

// Each call starts its own subpath, so one path can hold several separate lines. The line stays
// open unless the caller closes it.
void polyline (juce::Path& p, std::initializer_list<juce::Point<float>> points)
{
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
}

// The clockwise circular arrow: an open arc and a filled head.
void buildTurn (IconButton::Icon& icon)
{
    // Angles are in radians clockwise from the top: the arc runs from 60 to 345 degrees, leaving a
    // 75 degree gap at the upper right.
    icon.stroked.addCentredArc (12.0f, 12.0f, 6.6f, 6.6f, 0.0f, 1.0472f, 6.02139f, true);
    // The arc ends near (10.29, 5.63), inside this triangle, so the head covers the line's end.
    // Changing the arc's radius or end angle means recomputing these points.
    icon.filled.addTriangle (13.4793f, 4.77079f, 8.61554f, 9.80103f, 6.75204f, 2.84637f);
}
} // namespace

IconButton::IconButton (Kind k)
    : juce::Button ("icon"),
      kind (k)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

void IconButton::buildTrayArrow (juce::Path& p, bool up)
{
    // The tray and shaft are the same for both directions; only the arrowhead moves, to y = 4 for
    // up or y = 16 for down.
    polyline (p, { { 5, 14 }, { 5, 21 }, { 19, 21 }, { 19, 14 } });
    if (up)
    {
        polyline (p, { { 12, 16 }, { 12, 4 } });
        polyline (p, { { 8, 8 }, { 12, 4 }, { 16, 8 } });
    }
    else
    {
        polyline (p, { { 12, 4 }, { 12, 16 } });
        polyline (p, { { 8, 12 }, { 12, 16 }, { 16, 12 } });
    }
}

void IconButton::buildGear (juce::Path& p)
{
    // Sixteen points 22.5 degrees apart alternate between radius 10.5 and 8, which makes eight
    // teeth. Point 0 is (22.5, 12) and point 1 about (19.4, 15.1).
    for (int k = 0; k < 16; ++k)
    {
        const float a = juce::degreesToRadians (22.5f * (float) k);
        const float r = (k % 2 == 0) ? 10.5f : 8.0f;
        const juce::Point<float> pt { 12.0f + r * std::cos (a), 12.0f + r * std::sin (a) };
        if (k == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    p.closeSubPath();
    p.addEllipse (12.0f - 3.7f, 12.0f - 3.7f, 7.4f, 7.4f);
    // Even-odd filling leaves the inner circle as a hole whichever way the two outlines wind.
    p.setUsingNonZeroWinding (false);
}

void IconButton::buildTrash (juce::Path& p)
{
    polyline (p, { { 4, 7 }, { 20, 7 } });
    polyline (p, { { 9.5f, 7 }, { 9.5f, 4.5f }, { 14.5f, 4.5f }, { 14.5f, 7 } });
    // The body narrows from 11 units at the lid to 8.8 at the base.
    polyline (p, { { 6.5f, 7 }, { 7.6f, 21 }, { 16.4f, 21 }, { 17.5f, 7 } });
    for (float x : { 10.0f, 12.0f, 14.0f })
        polyline (p, { { x, 10 }, { x, 18 } });
}

void IconButton::buildFloppy (juce::Path& p, bool plus)
{
    polyline (p, { { 4, 4 }, { 15, 4 }, { 20, 9 }, { 20, 20 }, { 4, 20 } });
    // Has to follow the outline directly, since it closes the current subpath and the next
    // polyline starts another.
    p.closeSubPath();
    polyline (p, { { 8, 4 }, { 8, 8.5f }, { 14, 8.5f }, { 14, 4 } });
    if (plus)
    {
        polyline (p, { { 12, 12.5f }, { 12, 18.5f } });
        polyline (p, { { 9, 15.5f }, { 15, 15.5f } });
    }
    else
    {
        polyline (p, { { 7, 20 }, { 7, 13 }, { 17, 13 }, { 17, 20 } });
    }
}

void IconButton::buildCorners (juce::Path& p, bool outwards)
{
    // The elbows sit at 4 and 20 when pointing out, and at 8.5 and 15.5 when pointing in; the arms
    // are 4.5 units long either way.
    if (outwards)
    {
        polyline (p, { { 4, 8.5f }, { 4, 4 }, { 8.5f, 4 } });
        polyline (p, { { 4, 15.5f }, { 4, 20 }, { 8.5f, 20 } });
        polyline (p, { { 20, 8.5f }, { 20, 4 }, { 15.5f, 4 } });
        polyline (p, { { 20, 15.5f }, { 20, 20 }, { 15.5f, 20 } });
    }
    else
    {
        polyline (p, { { 8.5f, 4 }, { 8.5f, 8.5f }, { 4, 8.5f } });
        polyline (p, { { 8.5f, 20 }, { 8.5f, 15.5f }, { 4, 15.5f } });
        polyline (p, { { 15.5f, 4 }, { 15.5f, 8.5f }, { 20, 8.5f } });
        polyline (p, { { 15.5f, 20 }, { 15.5f, 15.5f }, { 20, 15.5f } });
    }
}

IconButton::Icon IconButton::iconFor (Kind k)
{
    Icon icon;
    switch (k)
    {
        case kUpload: buildTrayArrow (icon.stroked, true); break;
        // Both turns share the clockwise shape; gridTransform mirrors it for kTurnLeft.
        case kTurnLeft:
        case kTurnRight: buildTurn (icon); break;
        case kGear: buildGear (icon.filled); break;
        case kTrash: buildTrash (icon.stroked); break;
        case kFloppy: buildFloppy (icon.stroked, false); break;
        case kFloppyPlus: buildFloppy (icon.stroked, true); break;
        case kEnterFullScreen: buildCorners (icon.stroked, true); break;
        case kLeaveFullScreen: buildCorners (icon.stroked, false); break;
        default: buildTrayArrow (icon.stroked, false); break;
    }
    return icon;
}

juce::AffineTransform IconButton::gridTransform (juce::Rectangle<float> bounds, bool isFramed, Kind k)
{
    // The inset follows the shorter side. A framed 40 x 30 button gets 8.4, leaving a 23.2 x 13.2
    // box, so the grid is scaled by 13.2 / 24 = 0.55 and centred.
    const float p = (isFramed ? 0.28f : 0.2f) * juce::jmin (bounds.getWidth(), bounds.getHeight());
    auto box = bounds.reduced (juce::jmax (0.0f, p));
    box.setSize (juce::jmax (0.0f, box.getWidth()), juce::jmax (0.0f, box.getHeight()));
    auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                   .getTransformToFit ({ 0.0f, 0.0f, kGrid, kGrid }, box);
    // Maps x to 24 - x before fitting, so the mirrored icon stays on the grid: x = 4 becomes 20.
    if (k == kTurnLeft)
        return juce::AffineTransform (-1.0f, 0.0f, kGrid, 0.0f, 1.0f, 0.0f).followedBy (fit);
    return fit;
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool lit = highlighted || down;
    // The weaker fill applies when the button is down but not highlighted.
    const auto hoverFill = juce::Colours::white.withAlpha ((highlighted ? 0x1e : 0x14) / 255.0f);

    if (framed)
    {
        // Half a pixel in, so the 1 pixel outline, which straddles its path, stays inside the
        // bounds.
        const auto frame = bounds.reduced (0.5f);
        g.setColour (frameFill);
        g.fillRoundedRectangle (frame, 4.0f);
        if (lit)
        {
            g.setColour (hoverFill);
            g.fillRoundedRectangle (frame, 4.0f);
        }
        g.setColour (iconColour.withMultipliedAlpha (isEnabled() ? 0.85f : 0.4f));
        g.drawRoundedRectangle (frame, 4.0f, 1.0f);
    }
    else if (lit)
    {
        g.setColour (hoverFill);
        g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f);
    }

    // Disabled is tested first, so hovering can't brighten a disabled icon. The factor multiplies
    // any alpha iconColour already has.
    const float alpha = ! isEnabled() ? 0.35f : (highlighted ? 1.0f : 0.82f);
    g.setColour (iconColour.withMultipliedAlpha (alpha));

    // The transform moves the points; the stroke is 2 pixels whatever the size.
    auto icon = iconFor (kind);
    // One transform for both paths keeps the turn arrow's head attached to its arc.
    const auto t = gridTransform (bounds, framed, kind);
    icon.stroked.applyTransform (t);
    icon.filled.applyTransform (t);
    g.strokePath (icon.stroked, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (icon.filled);
}
} // namespace tarnwick::appkit
