/*
 * Turns mouse and keyboard input into normalised changes of one parameter, and draws the dial from
 * the parameter's current value. A drag keeps one host gesture open from press to release or
 * loseDrag(), while wheel, double-click and typed values go through setNormalised() as a whole
 * gesture. refresh() compares the parameter with what was last shown, so changes made elsewhere
 * also reach the screen when the owner calls it regularly. A press on the value line of a
 * continuous knob opens a text editor there instead of starting a drag.
 */
#include "editor/Knob.h"

#include "appkit/BrandFonts.h"
#include "editor/KnobMaths.h"
#include "editor/Theme.h"

#include <cmath>

namespace solvane::ui
{
namespace km = knobmaths;

Knob::Knob (params::Handle h, Look lk, juce::String caption, int stepCount)
    : handle (std::move (h)),
      look (lk),
      label (std::move (caption)),
      steps (stepCount)
{
    // An empty caption falls back to the parameter's own name, cut at 64 characters.
    if (label.isEmpty() && handle.param != nullptr)
        label = handle.param->getName (64);
    // The mouse handlers ask for their own repaints, so the automatic ones would be extra.
    setRepaintsOnMouseActivity (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

// The inline editor goes first; then the Handle closes any gesture still open (a knob
// destroyed in mid-drag still ends its host gesture) before its hook goes.
Knob::~Knob()
{
    editor.reset();
}

Knob::View Knob::view() const
{
    return { label, shownValue, shownText, hover, dragging, fine };
}

void Knob::refresh()
{
    auto* p = handle.param;
    if (p == nullptr)
        return;
    const float v = p->getValue();
    const auto text = p->getCurrentValueAsText();
    // The text is compared too, as it can change while the value stays the same. shownValue starts
    // at -1, outside the normalised range, so the first refresh repaints. A NaN counts as changed
    // on each call.
    if (v != shownValue || std::isnan (v) || std::isnan (shownValue) || text != shownText)
    {
        shownValue = v;
        shownText = text;
        repaint();
    }
}

// The caller must have checked that the parameter is not null. Inside an open drag the handle only
// nests, so the host sees no second gesture.
void Knob::setNormalised (float v)
{
    handle.begin();
    handle.param->setValueNotifyingHost (v);
    handle.end();
    refresh();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    auto* p = handle.param;
    if (p == nullptr)
        return;

    // A drag whose release never came ends here, so its gesture does not stay open.
    if (dragging)
        loseDrag();

    const bool onValueLine = km::geometry (getLocalBounds().toFloat(), look).valueStrip.contains (e.position);
    const bool menuClick = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    // Only a knob with no steps takes typed values. A right-click or ctrl-click on the value line
    // goes on to start a drag, as does a press on a stepped knob.
    if (steps == 0 && onValueLine && ! menuClick)
    {
        openEditor();
        return;
    }

    dragging = true;
    dragStart = p->getValue();
    // Drag distances are measured from the press, so the anchor starts at 0.
    dragAnchor = 0.0f;
    fine = e.mods.isShiftDown();
    handle.begin();
    // Lets a long drag go on past the edge of the screen.
    e.source.enableUnboundedMouseMovement (true);
    repaint();
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || handle.param == nullptr)
        return;
    const float dy = e.position.y - e.mouseDownPosition.y;
    // When shift is pressed or released in mid-drag, the drag starts afresh from the current value
    // and position. If this happens at dy = -40, later movement counts from -40; without the new
    // anchor, the 40 pixels already moved would be rescaled and the value would jump.
    if (e.mods.isShiftDown() != fine)
    {
        fine = e.mods.isShiftDown();
        dragStart = handle.param->getValue();
        dragAnchor = dy;
    }
    // The value is worked out from the start of the drag each time and not added up from event to
    // event, so rounding to a step doesn't swallow small movements.
    handle.param->setValueNotifyingHost (km::dragValue (dragStart, dy, dragAnchor, fine, steps, look));
    refresh();
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    // There is no drag to end if the press opened the value editor or loseDrag() has already run.
    if (! dragging)
        return;
    dragging = false;
    handle.end();
    e.source.enableUnboundedMouseMovement (false);
    repaint();
}

void Knob::loseDrag()
{
    if (! dragging)
        return;
    dragging = false;
    handle.end();
    // The pointer was held unbounded for the drag; give it back.
    juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
    repaint();
}

void Knob::visibilityChanged()
{
    // A hidden knob may never get its mouse release, which would leave the host gesture open.
    if (! isVisible())
        loseDrag();
}

void Knob::parentHierarchyChanged()
{
    // Being removed from the window, or having a parent moved off screen, can lose the release in
    // the same way.
    if (! isShowing())
        loseDrag();
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* p = handle.param;
    // With the value editor open, a double-click must not reset the value behind it.
    if (p == nullptr || editor != nullptr)
        return;
    // Going to the real value and back snaps the default to a value the parameter's range allows.
    setNormalised (p->convertTo0to1 (p->convertFrom0to1 (p->getDefaultValue())));
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* p = handle.param;
    if (p == nullptr)
        return;
    const int direction = km::wheelDirection (wheel.deltaY, wheel.isReversed);
    if (direction == 0)
        return;
    const float step = km::wheelStep (steps, e.mods.isShiftDown());
    // The limit makes a step beyond either end stop at 0 or 1. Each wheel event is a gesture of
    // its own.
    setNormalised (juce::jlimit (0.0f, 1.0f, p->getValue() + (float) direction * step));
}

void Knob::openEditor()
{
    if (editor != nullptr)
        closeEditor();
    editor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    editor->setFont (tarnwick::appkit::brand::textFont (14.0f));
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, theme::bg);
    editor->setColour (juce::TextEditor::textColourId, theme::text);
    editor->setColour (juce::TextEditor::outlineColourId, theme::violet);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, theme::violet);
    // `false` keeps the editor from sending a change message for its initial text.
    editor->setText (handle.param->getCurrentValueAsText(), false);
    editor->selectAll();
    editor->addListener (this);
    addAndMakeVisible (*editor);
    // The knob's own size hasn't changed, so the new editor has to be placed by a direct call.
    resized();
    editor->grabKeyboardFocus();
    repaint();
}

void Knob::closeEditor()
{
    if (editor == nullptr)
        return;
    // Hiding the editor can take its focus away. With the listener still attached, that would call
    // textEditorFocusLost() and enter this method again.
    editor->removeListener (this);
    editor->setVisible (false);
    // Closing may be asked from inside the editor's own callbacks, so it is deleted later;
    // the pending editor is owned by the call, so a newer one is never caught by it.
    std::shared_ptr<juce::TextEditor> closing (editor.release());
    // `editor` is already null here, so a new one can open before this call runs. If the knob has
    // gone by then, the old editor is simply freed with the lambda.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Knob> (this), closing]
                                     {
        if (safe != nullptr)
        {
            safe->removeChildComponent (closing.get());
            safe->repaint();
        } });
}

void Knob::textEditorReturnKeyPressed (juce::TextEditor& ed)
{
    // The text is copied first, because closeEditor() gives the editor up.
    const auto text = ed.getText();
    closeEditor();
    auto* p = handle.param;
    if (p != nullptr && text.trim().isNotEmpty())
    {
        const float real = p->convertFrom0to1 (p->getValueForText (text));
        // Text that converts to NaN or infinity is dropped and the old value stays. Converting
        // through the real value also snaps the entry to the range.
        if (std::isfinite (real))
            setNormalised (p->convertTo0to1 (real));
    }
    refresh();
}

void Knob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeEditor();
}

// Clicking elsewhere discards the typed text, just as escape does; only return applies it.
void Knob::textEditorFocusLost (juce::TextEditor&)
{
    closeEditor();
}

void Knob::resized()
{
    if (editor == nullptr)
        return;
    const auto b = getLocalBounds().toFloat();
    // The strip is never taller than the knob, and the zero limits below keep a very small knob
    // from giving the editor a negative size.
    const float strip = juce::jmin (b.getHeight(), km::metricsFor (look).valueLine);
    editor->setBounds (juce::Rectangle<float> (b.getX() + 2.0f, b.getBottom() - strip + 1.0f,
                                               juce::jmax (0.0f, b.getWidth() - 4.0f),
                                               juce::jmax (0.0f, strip - 2.0f))
                           .toNearestInt());
}

void Knob::paint (juce::Graphics& g)
{
    auto* p = handle.param;
    if (p == nullptr)
        return;

    const auto& m = km::metricsFor (look);
    const auto geo = km::geometry (getLocalBounds().toFloat(), look);
    // Painting reads the live parameter and not shownValue, so a repaint for hover also shows the
    // latest value.
    const float v = p->getValue();
    const bool hot = hover || dragging;
    const auto captionColour = hot ? theme::text : theme::textDim;
    const auto arcColour = hot ? theme::lilac : theme::violet;
    const juce::PathStrokeType stroke (m.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const float ringRadius = 0.92f * geo.r;

    g.setColour (captionColour);
    theme::drawCaps (g, label.toUpperCase(), geo.captionStrip, m.captionFont, 0.12f, juce::Justification::centred);

    // Only a stepped knob asks for an accent; a transparent colour means the plain theme colours
    // are used.
    const auto accent = stepped() && ink ? ink() : juce::Colours::transparentBlack;
    const bool hasAccent = ! accent.isTransparent();

    const float faceDiameter = juce::jmax (0.0f, geo.d - 0.4f * geo.r);
    const auto faceBox = juce::Rectangle<float> (faceDiameter, faceDiameter).withCentre ({ geo.cx, geo.cy });
    g.setColour (theme::panelHi);
    g.fillEllipse (faceBox);
    g.setColour (hasAccent ? accent.withAlpha (0.55f) : theme::line);
    g.drawEllipse (faceBox, hasAccent ? 1.4f : 1.0f);

    juce::Path track;
    // The track ends at the mirror image of its start angle, so the gap is centred at the bottom.
    track.addCentredArc (geo.cx, geo.cy, ringRadius, ringRadius, 0.0f, km::kStartAngle, -km::kStartAngle, true);
    g.setColour (theme::text.withAlpha (0.08f));
    g.strokePath (track, stroke);

    if (stepped())
    {
        const int current = km::detent (v, steps);
        for (int i = 0; i < steps; ++i)
        {
            // The first and last dots sit at the two ends of the track: three steps fall at 0,
            // half and all of the sweep. stepped() guarantees at least two, so the divisor is
            // never zero.
            const float angle = km::kStartAngle + km::kSweep * (float) i / (float) (steps - 1);
            const auto centre = km::pointAt (geo.cx, geo.cy, ringRadius, angle);
            const bool isCurrent = i == current;
            const float dot = (isCurrent ? 2.0f : 1.1f) * m.thickness;
            g.setColour (isCurrent ? (hasAccent ? accent : theme::text.withAlpha (0.6f))
                                   : theme::text.withAlpha (0.22f));
            g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));
        }
    }
    else
    {
        juce::Path arc;
        arc.addCentredArc (geo.cx, geo.cy, ringRadius, ringRadius, 0.0f, km::kStartAngle, km::angleFor (v), true);
        g.setColour (arcColour);
        g.strokePath (arc, stroke);
    }

    // A large stepped knob shows its value in the dial in place of the pointer, which leaves the
    // value line free for valueWords.
    const bool valueInCentre = stepped() && look == large;
    if (valueInCentre)
    {
        g.setColour (hot ? theme::text : theme::text.withAlpha (0.9f));
        g.setFont (tarnwick::appkit::brand::textFont (0.5f * geo.r));
        g.drawText (p->getCurrentValueAsText(),
                    juce::Rectangle<float> (geo.left, geo.top, geo.d, geo.d).toNearestInt(),
                    juce::Justification::centred, true);
    }
    else
    {
        const float angle = km::angleFor (v);
        g.setColour (theme::text);
        g.drawLine (juce::Line<float> (km::pointAt (geo.cx, geo.cy, 0.28f * geo.r, angle),
                                       km::pointAt (geo.cx, geo.cy, 0.64f * geo.r, angle)),
                    m.pointer);
    }

    // The value line is left out while the editor covers it, so the old text can't show around its
    // edges.
    if (editor == nullptr)
    {
        const auto text = valueInCentre && valueWords ? valueWords() : p->getCurrentValueAsText();
        g.setColour (captionColour);
        g.setFont (tarnwick::appkit::brand::textFont (m.valueFont));
        g.drawText (text, geo.valueStrip, juce::Justification::centred, true);
    }
}
} // namespace solvane::ui
