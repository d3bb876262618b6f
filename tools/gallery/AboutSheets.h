#pragma once
// The gallery's sheets of the status corner: the version stamp, the DSP-load badge and its
// panels, and the about panel in a few languages and states.
#include <juce_core/juce_core.h>

namespace solvane::gallery
{
bool aboutSheets (const juce::File& dir);
} // namespace solvane::gallery
