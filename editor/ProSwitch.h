#pragma once
// The PRO on/off pill: a dot that sits right when on, left when off, with "ON" or "OFF" on
// the free side. A click runs the editor's action.
#include "editor/PressControl.h"

namespace solvane::ui
{
class ProSwitch : public PressControl
{
public:
    ProSwitch();
    ~ProSwitch() override;

    void paint (juce::Graphics&) override;

    bool on = false; // PRO is on
};
} // namespace solvane::ui
