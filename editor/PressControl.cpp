/*
 * Tracks hover and turns a mouse release inside the bounds into a call to released(), which runs
 * onClick unless a subclass overrides it.
 */
#include "editor/PressControl.h"

namespace solvane::ui
{
bool releasedInside (juce::Component& c, const juce::MouseEvent& e)
{
    // Converted first, because the event's position may be relative to another component.
    return c.getLocalBounds().toFloat().contains (e.getEventRelativeTo (&c).position);
}

PressControl::PressControl()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PressControl::~PressControl() = default;

void PressControl::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PressControl::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PressControl::mouseUp (const juce::MouseEvent& e)
{
    if (releasedInside (*this, e))
        released();
}

void PressControl::released()
{
    // Calling an empty std::function would throw.
    if (onClick)
        onClick();
}
} // namespace solvane::ui
