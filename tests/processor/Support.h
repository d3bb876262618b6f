#pragma once

#include <juce_events/juce_events.h>

namespace solvane::tests
{
// The test program's own home folder (HOME points here for the whole run, so the settings file
// and the loop folders never touch the real ones).
juce::File home();

// Delivers the messages waiting for the message thread (posted calls, timer callbacks) for
// about the given time.
void pump (int milliseconds = 0);
} // namespace solvane::tests
