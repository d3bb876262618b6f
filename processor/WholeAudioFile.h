#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tarnwick::appkit
{
// A whole audio file decoded into memory.
struct WholeAudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0; // as the file states it; 0 when it states none
};

enum class AudioFileRead
{
    kRead,
    kNotAudio,  // no reader among JUCE's basic formats takes the file
    kBadLength, // no channels, or a length outside the bounds asked for
    kFailed     // the reader gave up while decoding
};

// Decodes a file in any of JUCE's basic formats (WAV, AIFF, FLAC, Ogg Vorbis, ...): its first
// `maxChannels` channels, when its length lies within minLength..maxLength samples (maxLength at
// most the largest int). `out` is left alone unless the result is kRead.
AudioFileRead readWholeAudioFile (const juce::File& file, int maxChannels, juce::int64 minLength,
                                  juce::int64 maxLength, WholeAudioFile& out);
} // namespace tarnwick::appkit
