#pragma once
// The freeze latch: a lamp with a snowflake star under a tracked caption, bound to a
// boolean parameter. A click toggles from the state shown, not from the parameter.
#include "editor/Handle.h"
#include "editor/PressControl.h"

namespace solvane::ui
{
class LatchButton : public PressControl
{
public:
    LatchButton (params::Handle handle, juce::String label);
    ~LatchButton() override;

    void paint (juce::Graphics&) override;

    // What a release inside does: sets the parameter to the opposite of the state shown.
    void toggle();

    params::Handle handle;
    juce::String label;
    bool on = false; // the state shown

private:
    void released() override { toggle(); }
};
} // namespace solvane::ui
