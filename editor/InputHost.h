#pragma once
// What the face needs of the standalone host's input picker. The standalone program installs
// these hooks at start; in the plug-ins they stay empty, and the face shows no input label.
#include "appkit/StandaloneInputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace solvane::ui
{
struct InputHost
{
    // Builds the one picker of the process when none exists yet and a holder does.
    std::function<void (const tarnwick::appkit::standalone_inputs_held::StandaloneInputs::Config&)> start;
    // The picker's device inputs (0 without a picker or a device).
    std::function<int()> inputs;
    // The label's words for the choice that plays; empty without a picker.
    std::function<juce::String()> words;
    // Adds the input list and its help lines.
    std::function<void (juce::PopupMenu&)> fill;

    bool hasInputs() const { return inputs && inputs() > 0; }

    // The process's hooks.
    static InputHost& installed();
};
} // namespace solvane::ui
