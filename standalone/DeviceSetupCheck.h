#pragma once

#include <juce_core/juce_core.h>

namespace juce::device_setup
{
// Whether the numbers of a stored device set-up (the device manager's DEVICESETUP element) are
// ones a device can be opened with: a rate that is finite and above 0, a buffer size above 0,
// and channel lists made of binary digits. Numbers that are absent are fine: the device
// manager takes its own for them.
bool numbersAreUsable (const XmlElement& setup);
} // namespace juce::device_setup
