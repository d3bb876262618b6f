#pragma once
// Runs the message loop of a test program by hand, as JUCE's own loop would.
#include <juce_events/juce_events.h>

namespace solvane::tests
{
// Delivers the messages waiting for the message thread (posted calls, timer callbacks), then
// keeps delivering until about the given time has passed.
void pump (int milliseconds = 0);
} // namespace solvane::tests
