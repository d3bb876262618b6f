/*
 * Draws a text label with a small triangle at its right and runs onClick when the mouse is
 * released inside it. Measuring and painting share one font, so the width asked for matches the
 * text drawn.
 */
#include "editor/InputButton.h"

#include "appkit/FontShim.h"

#include <cmath>

namespace solvane::ui
{
juce::Font InputButton::font()
{
    return tarnwick::appkit::fontshim::sansSerif (11.0f, true);
}

int InputButton::width() const
{
    const auto f = font();
    const auto widest = juce::jmax (std::ceil (f.getStringWidthFloat (text)), std::ceil (f.getStringWidthFloat ("IN 88")));
    // The 14 pixels are 10 for the arrow and 4 to spare.
    return (int) widest + 14;
}

void InputButton::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && getLocalBounds().contains (e.getPosition()))
        onClick();
}

void InputButton::paint (juce::Graphics& g)
{
    const bool hot = isMouseOverOrDragging();
    g.setColour (colours[hot ? 1 : 0]);

    const int w = getWidth(), h = getHeight();
    // Capping the arrow's share at the full width keeps the text box from going negative.
    const int d = juce::jmin (w, 10);
    g.setFont (font());
    g.drawText (text, juce::Rectangle<int> (0, 0, w - d, h), juce::Justification::centredLeft, true);

    const float cx = (float) w - (float) d / 2.0f, cy = (float) h / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 3.5f, cy - 1.5f, cx + 3.5f, cy - 1.5f, cx, cy + 2.5f);
    g.fillPath (arrow);
}
} // namespace solvane::ui
