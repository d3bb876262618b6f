/*
 * Maps a knob's bounds and look to drawing positions, and drag or wheel input to changes in a
 * normalised 0 to 1 value. The look selects a fixed metrics table, which sizes the strips and also
 * the drag distance of continuous knobs. Dragging does not snap the value; detent() finds the
 * nearest step separately.
 */
#include "editor/KnobMaths.h"

#include <cmath>

namespace solvane::ui::knobmaths
{
const Metrics& metricsFor (int look)
{
    static const Metrics kLarge { 20.0f, 22.0f, 12.5f, 3.2f, 2.4f, 15.0f, 220.0f };
    static const Metrics kCompact { 17.0f, 19.0f, 10.5f, 2.6f, 2.0f, 13.0f, 170.0f };
    return look == 0 ? kLarge : kCompact;
}

Geometry geometry (juce::Rectangle<float> b, int look)
{
    const auto& m = metricsFor (look);
    Geometry g {};
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    g.captionLine = juce::jmin (h, m.captionLine);
    // The caption takes its height first, so a large knob 30 high gets 20 for the caption, 10 for
    // the value and no dial.
    g.valueLine = juce::jmin (h - g.captionLine, m.valueLine);
    g.dialArea = h - g.captionLine - g.valueLine;
    g.d = juce::jmin (g.dialArea, w) * 0.94f;
    g.r = g.d / 2.0f;
    g.left = x + (w - g.d) / 2.0f;
    g.top = y + g.captionLine + (g.dialArea - g.d) / 2.0f;
    g.cx = g.left + g.r;
    g.cy = g.top + g.r;
    g.captionStrip = { x, y, w, juce::jmin (h, m.captionLine) };
    const float strip = juce::jmin (h, m.valueLine);
    g.valueStrip = { x, y + h - strip, w, strip };
    return g;
}

float angleFor (float v)
{
    return kStartAngle + kSweep * v;
}

juce::Point<float> pointAt (float cx, float cy, float radius, float angle)
{
    // Screen y grows downwards, hence the minus: angle 0 is straight up.
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

int detent (float v, int steps)
{
    return (int) std::nearbyint (v * (float) (steps - 1));
}

float dragRange (int steps, int look)
{
    return steps >= 2 ? (float) (steps - 1) * 30.0f : metricsFor (look).dragDistance;
}

float dragValue (float dragStart, float dy, float dragAnchor, bool fine, int steps, int look)
{
    const float scale = fine && steps == 0 ? 0.1f : 1.0f;
    // With 5 steps the range is 120 pixels, so 30 pixels up from 0.5 gives 0.75.
    return juce::jlimit (0.0f, 1.0f, dragStart - (dy - dragAnchor) / dragRange (steps, look) * scale);
}

int wheelDirection (float deltaY, bool reversed)
{
    const int sign = deltaY > 0.0f ? 1 : (deltaY < 0.0f ? -1 : 0);
    return reversed ? -sign : sign;
}

float wheelStep (int steps, bool shift)
{
    if (steps >= 2)
        return 1.0f / (float) (steps - 1);
    return shift ? 0.002f : 0.02f;
}
} // namespace solvane::ui::knobmaths
