#pragma once

// Reading audio files (any format JUCE reads) and writing WAV files for the render tool.

#include "processor/WholeAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace solvane::render
{
using LoadedAudio = tarnwick::appkit::WholeAudioFile;

// False with a message when the file is missing, unreadable or empty.
bool readAudio (const juce::File& file, LoadedAudio& loaded, juce::String& error);

// Converts to another sample rate (Lagrange interpolation); a no-op at the same rate.
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& in, double fromRate, double toRate);

// bits 16 or 24 (integer) or 32 (float). Replaces an existing file.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               int bits, juce::String& error);
} // namespace solvane::render
