/*
 * Turns presses, drags and drops on lettered buttons into callbacks, and paints the history
 * arrows. A drag carries only a text tag: dragTag writes the source's index, and the button under
 * the pointer reads it back with draggedRegister before it shows a frame or calls onDrop. The
 * buttons copy nothing themselves; that is left to onDrop. The dragging flag links the mouse
 * handlers, so that a gesture ends either as a click or as a drag, not both.
 */
#include "appkit/CompareButtons.h"

#include "appkit/FontShim.h"

namespace tarnwick::appkit::chrome
{
namespace
{
// Used for both writing and recognising tags, so the two cannot drift apart.
const juce::String kDragPrefix ("tarnwick.appkit.chrome/register:");

void fillHover (juce::Graphics& g, juce::Rectangle<float> bounds, const ChromeTheme& theme, bool down)
{
    g.setColour (theme.text.withAlpha (down ? 0.16f : 0.08f));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f);
}
} // namespace

// The letter is counted up from 'A', so only indices 0 to 25 give A to Z.
RegisterButton::RegisterButton (int i, int count, const ChromeTheme& t)
    : juce::TextButton (juce::String::charToString ((juce::juce_wchar) ('A' + i))),
      theme (t),
      index (i),
      registers (count)
{
}

RegisterButton::~RegisterButton() = default;

juce::String RegisterButton::dragTag (int i)
{
    return kDragPrefix + juce::String (i);
}

int RegisterButton::draggedRegister (const juce::var& description, int count)
{
    if (! description.isString())
        return -1;
    const auto text = description.toString();
    if (! text.startsWith (kDragPrefix))
        return -1;
    const auto digits = text.substring (kDragPrefix.length());
    // Three digits at most keep the conversion far from overflow, and the digit test rejects signs
    // and spaces. With a count of 4, "2" and "002" give 2, while "4", "-1" and an empty tail give
    // -1.
    if (digits.isEmpty() || digits.length() > 3 || ! digits.containsOnly ("0123456789"))
        return -1;
    const int n = digits.getIntValue();
    return n < count ? n : -1;
}

void RegisterButton::mouseDown (const juce::MouseEvent& e)
{
    // The base class never sees a menu press, so the button does not go down and no click follows.
    // mouseDrag and mouseUp skip such presses too.
    if (e.mods.isPopupMenu())
    {
        if (onMenu)
            onMenu();
        return;
    }
    juce::TextButton::mouseDown (e);
}

void RegisterButton::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging || e.mods.isPopupMenu())
        return;
    // Below the threshold, or without a drag container among the parents, the gesture stays an
    // ordinary button press.
    if (e.getDistanceFromDragStart() >= kDragThreshold)
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        {
            dragging = true;
            // The base class will not get this gesture's mouseUp, so the pressed state has to be
            // cleared here or the button would stay down.
            setState (juce::Button::buttonNormal);
            container->startDragging (dragTag (index), this, juce::ScaledImage(), false);
            return;
        }
    juce::TextButton::mouseDrag (e);
}

void RegisterButton::mouseUp (const juce::MouseEvent& e)
{
    // Swallows the release that ends a drag, since passing it on could count as a click, and
    // readies the flag for the next press.
    if (dragging)
    {
        dragging = false;
        return;
    }
    if (e.mods.isPopupMenu())
        return;
    juce::TextButton::mouseUp (e);
}

void RegisterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool active = getToggleState();
    // The active outline takes the place of the hover fill; pressing an active button only dims
    // the outline.
    if (active)
    {
        g.setColour (down ? theme.accent.withAlpha (0.7f) : theme.accent);
        g.drawRoundedRectangle (bounds.reduced (1.5f), 4.0f, 1.5f);
    }
    else if (highlighted || down)
    {
        fillHover (g, bounds, theme, down);
    }

    // Active wins over hover here as well. Each colour falls back to the theme when its override
    // is not set.
    if (active)
        g.setColour (activeText.value_or (theme.ink));
    else if (highlighted)
        g.setColour (hoverText.value_or (theme.text));
    else
        g.setColour (idleText.value_or (theme.textDim));
    g.setFont (theme.face != nullptr ? fontshim::fromTypeface (theme.face, fontHeight)
                                     : fontshim::sansSerif (fontHeight, true));
    g.drawText (getButtonText(), bounds, juce::Justification::centred, false);

    if (hasContent)
    {
        g.setColour (theme.accent2.withAlpha (isEnabled() ? 0.95f : 0.4f));
        // Starting 7 in from the right with a diameter of 4 leaves 3 pixels to the right, matching
        // the 3 above.
        g.fillEllipse (bounds.getRight() - 7.0f, bounds.getY() + 3.0f, 4.0f, 4.0f);
    }
    if (dragOver)
    {
        g.setColour (theme.accent2.withAlpha (0.9f));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);
    }
}

bool RegisterButton::isInterestedInDragSource (const SourceDetails& details)
{
    const int from = draggedRegister (details.description, registers);
    // Refusing its own tag means a register gets neither a frame nor a drop from itself.
    return from >= 0 && from != index;
}

void RegisterButton::itemDragEnter (const SourceDetails&)
{
    if (! dragOver)
    {
        dragOver = true;
        repaint();
    }
}

void RegisterButton::itemDragExit (const SourceDetails&)
{
    if (dragOver)
    {
        dragOver = false;
        repaint();
    }
}

void RegisterButton::itemDropped (const SourceDetails& details)
{
    // Removes the frame before the callback runs, so it is gone whatever onDrop does.
    itemDragExit (details);
    const int from = draggedRegister (details.description, registers);
    if (from >= 0 && from != index && onDrop)
        onDrop (from, index);
}

namespace detail
{
HistoryArrowButton::HistoryArrowButton (const ChromeTheme& t, bool isForward)
    : theme (t),
      forward (isForward)
{
}

// Appends to both paths, and the mirroring turns all they hold, so the caller passes them in
// empty. The sizes follow the shorter side: a 24-pixel square gives a radius of 6.24.
void HistoryArrowButton::shapes (juce::Rectangle<float> bounds, bool isForward, juce::Path& arc, juce::Path& head)
{
    const auto c = bounds.getCentre();
    const float r = 0.26f * juce::jmin (bounds.getWidth(), bounds.getHeight());
    arc.addCentredArc (c.x, c.y, r, r, 0.0f, -2.4f, 0.95f, true);

    // Angles run clockwise from twelve o'clock: radial (sin a, -cos a), tangent (cos a, sin a).
    const float a = 1.0f;
    // The head's base sits at 1.0 radian, just past the arc's end at 0.95, so it covers the
    // stroke's round cap. The tip lies 0.85 r further along the clockwise tangent, and the base is
    // 1.1 r across.
    const juce::Point<float> radial { std::sin (a), -std::cos (a) };
    const juce::Point<float> tangent { std::cos (a), std::sin (a) };
    const auto b = c + radial * r;
    const auto tip = b + tangent * (0.85f * r);
    const auto outer = b + radial * (0.55f * r);
    const auto inner = b - radial * (0.55f * r);
    head.addTriangle (tip, outer, inner);

    if (! isForward)
    {
        // Flips about the vertical line through the centre, so undo is the exact mirror image of
        // redo and stays in place.
        const auto mirror = juce::AffineTransform::scale (-1.0f, 1.0f, c.x, c.y);
        arc.applyTransform (mirror);
        head.applyTransform (mirror);
    }
}

void HistoryArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    if ((highlighted || down) && isEnabled())
        fillHover (g, bounds, theme, down);

    juce::Path arc, head;
    shapes (bounds, forward, arc, head);
    // Multiplies the colour's own alpha instead of replacing it: the default dim text at 0.6 drops
    // to 0.21 when disabled.
    g.setColour ((highlighted ? theme.text : theme.textDim).withMultipliedAlpha (isEnabled() ? 1.0f : 0.35f));
    g.strokePath (arc, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (head);
}
} // namespace detail
} // namespace tarnwick::appkit::chrome
