#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// Turns SIGINT and SIGTERM into a call of `onQuit` on the message thread, so that a terminal's
// Ctrl+C or a service manager's stop ends the program the orderly way (state saved). The
// signal handler only writes a byte into a pipe that the message loop watches.
class QuitSignals
{
public:
    QuitSignals() = default;
    ~QuitSignals();

    // Installs the handlers; false when the pipe or the handlers could not be set up.
    bool install (std::function<void()> onQuit);
    void remove();

private:
    void drain();

    std::function<void()> quit;
    bool installed = false;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
} // namespace juce
