#pragma once
// Mouse events made up for a component, as the desktop's main mouse would send them, for
// driving controls without a window.
#include <juce_gui_basics/juce_gui_basics.h>

namespace solvane::tests
{
// At `at` in the component, with the press made at `downAt`; a left-button click unless
// other keys are given.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now,
                             clicks, at != downAt);
}

// A click where the press was made.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    return mouseAt (c, at, at, mods);
}
} // namespace solvane::tests
