#pragma once
// A timer that runs a function: the small piece of later JUCE versions that this one lacks.
// Stops when destroyed, so the function never outlives its owner's use of it.
#include <juce_events/juce_events.h>

#include <functional>

namespace solvane::ui
{
class TimedCallback : private juce::Timer
{
public:
    explicit TimedCallback (std::function<void()> fn)
        : callback (std::move (fn))
    {
    }
    ~TimedCallback() override { stopTimer(); }

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::startTimerHz;
    using juce::Timer::stopTimer;

    std::function<void()> callback;

private:
    void timerCallback() override
    {
        if (callback)
            callback();
    }

    JUCE_DECLARE_NON_COPYABLE (TimedCallback)
};
} // namespace solvane::ui
