#pragma once
// What the face's drawn buttons share: a pointing-hand cursor, hover tracking and an action
// on a release inside the bounds, whichever mouse button was used and wherever the press
// began. None of them is a juce::Button.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace solvane::ui
{
bool releasedInside (juce::Component& c, const juce::MouseEvent& e);

class PressControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    PressControl();
    ~PressControl() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick; // run on a release inside, unless released() is replaced
    bool hover = false;

protected:
    virtual void released();
};
} // namespace solvane::ui
