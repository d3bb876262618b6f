/*
 * Checks a file's channel count and length before allocating memory for it, then decodes into a
 * local buffer that moves to the caller only after the whole read has succeeded.
 */
#include "processor/WholeAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace tarnwick::appkit
{
AudioFileRead readWholeAudioFile (const juce::File& file, int maxChannels, juce::int64 minLength,
                                  juce::int64 maxLength, WholeAudioFile& out)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return AudioFileRead::kNotAudio;

    const auto length = reader->lengthInSamples;
    // AudioBuffer takes its length as an int, so this cap keeps the casts below from overflowing.
    maxLength = juce::jmin (maxLength, (juce::int64) std::numeric_limits<int>::max());
    if (reader->numChannels < 1 || length < minLength || length > maxLength || maxChannels < 1)
        return AudioFileRead::kBadLength;

    // A stereo file with maxChannels 1 keeps its first channel; a mono file with maxChannels 2
    // gives one channel.
    const int channels = juce::jmin ((int) reader->numChannels, maxChannels);
    juce::AudioBuffer<float> samples (channels, (int) length);
    if (! reader->read (samples.getArrayOfWritePointers(), channels, 0, (int) length))
        return AudioFileRead::kFailed;

    out.samples = std::move (samples);
    out.sampleRate = reader->sampleRate;
    return AudioFileRead::kRead;
}
} // namespace tarnwick::appkit
