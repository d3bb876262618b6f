#pragma once
// The two icon buttons of the face: the setup gear and the bypass power button. Each runs
// the action the editor installs; the power button shows the bypass state written into it.
#include "editor/PressControl.h"

namespace solvane::ui
{
// Eight teeth around a ring with a hole, centred in the bounds.
juce::Path gearPath (juce::Rectangle<float> bounds);

class GearButton : public PressControl
{
public:
    GearButton();
    ~GearButton() override;

    void paint (juce::Graphics&) override;
};

class PowerButton : public PressControl
{
public:
    PowerButton();
    ~PowerButton() override;

    void paint (juce::Graphics&) override;

    bool on = false; // bypass is on: the button is lit
};
} // namespace solvane::ui
