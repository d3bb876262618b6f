#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>

namespace tarnwick::appkit
{
// The loop-audition state: a loaded loop that can play in place of the input. The message
// thread loads files and starts and stops playback; the audio thread only tries the lock and
// loses its audition for a block rather than wait.
struct LoopPlayer
{
    juce::AudioBuffer<float> buffer; // one or two channels; empty until a file is loaded
    juce::SpinLock lock;             // guards buffer, name, hostRate, fileRate and position
    juce::String name;               // the loaded file's name without extension
    double hostRate = 48000.0;
    double fileRate = 48000.0;
    double position = 0.0; // in loop samples, fractional
    std::atomic<bool> playing { false };

    static constexpr juce::int64 kMaxLength = juce::int64 (1) << 28;

    // The loop files of the given folders, in folder order; inside a folder naturally sorted
    // by full path. Missing folders give nothing.
    static juce::Array<juce::File> find (const juce::Array<juce::File>& folders);

    // Decodes the whole file (message thread) and swaps it in; false leaves the loaded loop as
    // it was. A loop needs at least two samples.
    bool load (const juce::File& file);

    // Audio thread: writes the loop over the block's first one or two channels and returns true,
    // or returns false without touching the block when the lock is busy or nothing is loaded.
    bool render (juce::AudioBuffer<float>& block) noexcept;
};
} // namespace tarnwick::appkit
