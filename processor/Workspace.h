#pragma once

#include "processor/CompareHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace solvane
{
// Everything of the plug-in state that is not a single parameter value: the row and PRO
// switches, the compare registers with their undo history, the factory presets, and the saved
// form of the whole state (the "SolvaneState" tree). Save and restore work from any thread; a
// restore made off the message thread lands later on it.
class Workspace : private juce::Timer
{
public:
    // What a restore made of the bytes it was given.
    enum class Restore
    {
        kAccepted,   // lands now (message thread) or soon
        kFlagsOnly,  // no compare state in it: only the flags and the bypass value apply
        kUnreadable, // not a state blob, or a damaged one: nothing changed
        kWrongRoot,  // XML of something else: nothing changed
        kNewerSchema // compare state of a newer version: applied as far as it is known here
    };

    Workspace (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree);
    ~Workspace() override;

    void save (juce::MemoryBlock& dest);
    Restore restore (const void* data, int size);

    void refreshEnvelope();
    juce::ValueTree envelopeNow() const;

    static int numFactory();
    static juce::String factoryName (int i);
    void loadFactory (int i);
    juce::String currentPreset() const;
    int currentFactory() const;
    bool presetModified() const;

    tarnwick::appkit::CompareHistory history;
    std::atomic<int> revision { 0 };
    std::function<void()> onChange;
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    std::atomic<bool> showVoiceB { false };
    std::atomic<bool> showBloom { true };
    std::atomic<bool> showDuck { true };
    std::atomic<bool> pro { false };
    int gestureDepth = 0;

    static const juce::Identifier kRoot, kVersion, kPreset, kPresetIndex, kBypass, kShowB, kShowBloom,
        kShowDuck, kPro;

private:
    void timerCallback() override;
    void land (const juce::ValueTree& state, juce::uint64 serial);
    bool proFromParameters() const;
    void setBypass (bool on);

    juce::CriticalSection stateLock;
    juce::ValueTree envelope;
    juce::MemoryBlock pendingBytes;
    int pendingRestores = 0;
    // Restores are numbered as they begin; a landing older than one that has already landed
    // is dropped, so the newest restore wins whatever order the landings arrive in.
    juce::uint64 restoresBegun = 0;
    juce::uint64 newestLanded = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Workspace)
};
} // namespace solvane
