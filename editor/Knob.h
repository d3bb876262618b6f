#pragma once
// The face's rotary control: a tracked caption, a dial with a 270-degree track and a value
// arc or a ring of detents, a pointer or the value in the centre, and a value line. Changes
// its parameter by vertical drag (shift: fine), wheel, double-click (reset to the default)
// and, for continuous knobs, by a value typed over the value line.
#include "editor/Handle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace solvane::ui
{
class Knob : public juce::Component,
             public juce::SettableTooltipClient,
             private juce::TextEditor::Listener
{
public:
    enum Look
    {
        large = 0,
        compact = 1
    };

    Knob (params::Handle handle, Look look, juce::String label, int steps);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // Repaints only when the parameter's value or value text differs from the one shown.
    void refresh();
    void closeEditor();
    // Ends a drag that lost its release (hidden, taken off screen, or pressed again).
    void loseDrag();

    // What the knob shows and is doing now, for checks from outside; the owner never writes it.
    struct View
    {
        juce::String label;
        float shownValue = -1.0f;
        juce::String shownText;
        bool hover = false;
        bool dragging = false;
        bool fine = false;
    };
    View view() const;

    // The bound parameter, or null.
    juce::RangedAudioParameter* parameter() const noexcept { return handle.param; }
    // The inline value editor while it is open, else null.
    juce::TextEditor* valueEditor() const noexcept { return editor.get(); }

    std::function<juce::Colour()> ink;        // accent of a stepped knob; transparent: none
    std::function<juce::String()> valueWords; // value line of a stepped knob in the large look

private:
    params::Handle handle;
    Look look;
    juce::String label;
    int steps;
    float shownValue = -1.0f;
    float dragStart = 0.0f;
    float dragAnchor = 0.0f;
    juce::String shownText;
    bool hover = false;
    bool dragging = false;
    bool fine = false;
    std::unique_ptr<juce::TextEditor> editor;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    bool stepped() const { return steps >= 2; }
    void openEditor();
    void setNormalised (float v); // one whole gesture

    JUCE_DECLARE_NON_COPYABLE (Knob)
};
} // namespace solvane::ui
