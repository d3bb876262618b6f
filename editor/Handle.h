#pragma once
// Binds one editor control to one parameter and brackets each change with a host gesture.
// The hook hears (true, the parameter's name) before the first of nested gestures reaches
// the host, and (false, "") after the last one has ended there.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace solvane::params
{
struct Handle
{
    using Hook = std::function<void (bool, const juce::String&)>;

    Handle() = default;
    explicit Handle (juce::RangedAudioParameter* p, Hook hook = {});
    Handle (Handle&& other) noexcept;
    Handle& operator= (Handle&& other) noexcept;
    Handle (const Handle&) = delete;
    Handle& operator= (const Handle&) = delete;
    ~Handle(); // closes every gesture still open

    void begin();
    void end(); // does nothing when no gesture is open

    juce::RangedAudioParameter* param = nullptr; // owned by the processor; null when not found
    Hook onGesture;
    int depth = 0;

private:
    void closeAll();
};
} // namespace solvane::params
