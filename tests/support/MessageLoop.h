#pragma once
// Runs the message loop of a test program by hand, as JUCE's own loop would.
#include <juce_events/juce_events.h>

#include <functional>

namespace solvane::tests
{
// Delivers the messages waiting for the message thread (posted calls, timer callbacks), then
// keeps delivering until about the given time has passed.
void pump (int milliseconds = 0);

// Delivers messages until `done` holds or about the given time has passed; returns `done`.
bool pumpUntil (const std::function<bool()>& done, int milliseconds = 15000);
} // namespace solvane::tests
