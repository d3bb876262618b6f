/*
 * Draws both icons as vector paths measured from the shorter side of the bounds, so they stay
 * centred and in proportion at any size. Nothing is cached: each paint builds its path again and
 * picks its colours from the current hover state, and for the power button also from `on`. Whoever
 * changes `on` must therefore ask for a repaint.
 */
#include "editor/FaceButtons.h"

#include "editor/KnobMaths.h"
#include "editor/Theme.h"

namespace solvane::ui
{
namespace
{
constexpr float kToothStep = juce::MathConstants<float>::pi / 8.0f; // 22.5 degrees
}

juce::Path gearPath (juce::Rectangle<float> b)
{
    const float cx = b.getCentreX(), cy = b.getCentreY();
    const float outer = 0.34f * juce::jmin (b.getWidth(), b.getHeight());
    const float inner = 0.72f * outer;
    auto at = [cx, cy] (float angle, float radius)
    { return knobmaths::pointAt (cx, cy, radius, angle); };

    juce::Path p;
    p.startNewSubPath (at (0.0f, outer));
    p.lineTo (at (kToothStep, outer));
    for (int i = 1; i <= 15; ++i)
    {
        // The outline starts with a tooth from 0 to 22.5 degrees. Odd steps then run along the
        // inner radius and even ones along the outer: i = 1 covers 22.5 to 45 as a gap, i = 2
        // covers 45 to 67.5 as a tooth. Step 15 ends at 360 degrees, and closing the path climbs
        // back to the first tooth.
        const float q = (i % 2 == 1) ? inner : outer;
        p.lineTo (at ((float) i * kToothStep, q));
        p.lineTo (at ((float) (i + 1) * kToothStep, q));
    }
    p.closeSubPath();
    const float hole = 0.32f * outer;
    p.addEllipse (cx - hole, cy - hole, 2.0f * hole, 2.0f * hole);
    // With the even-odd rule the ellipse inside the outline is cut out as a hole; otherwise it
    // could be filled with the rest.
    p.setUsingNonZeroWinding (false);
    return p;
}

GearButton::GearButton() = default;
GearButton::~GearButton() = default;

void GearButton::paint (juce::Graphics& g)
{
    g.setColour (hover ? theme::text : theme::textDim);
    g.fillPath (gearPath (getLocalBounds().toFloat()));
}

PowerButton::PowerButton() = default;
PowerButton::~PowerButton() = default;

void PowerButton::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float cx = b.getCentreX(), cy = b.getCentreY();
    const float radius = 0.3f * juce::jmin (b.getWidth(), b.getHeight());

    if (on)
    {
        g.setColour (theme::orange.withAlpha (hover ? 0.22f : 0.16f));
        // The glow is 3.2 * 0.3 = 0.96 of the shorter side, so it just fits in the bounds. It is
        // drawn first to lie behind the symbol.
        g.fillEllipse (juce::Rectangle<float> (3.2f * radius, 3.2f * radius).withCentre ({ cx, cy }));
    }

    juce::Path symbol;
    // The arc runs clockwise from 0.7 to 2 pi - 0.7, which leaves a gap of 1.4 radians at the top
    // for the stem.
    symbol.addCentredArc (cx, cy, radius, radius, 0.0f, 0.7f, 5.58319f, true);
    symbol.startNewSubPath (cx, cy - 1.15f * radius);
    symbol.lineTo (cx, cy - 0.15f * radius);

    if (on)
        g.setColour (hover ? theme::orange.brighter (0.25f) : theme::orange);
    else
        g.setColour (hover ? theme::text : theme::textDim);
    g.strokePath (symbol, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace solvane::ui
