#include "tools/render/AudioFiles.h"

#include <cmath>

namespace solvane::render
{
bool readAudio (const juce::File& file, LoadedAudio& loaded, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return false;
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "not an audio file this tool reads: " + file.getFullPathName();
        return false;
    }
    const auto length = reader->lengthInSamples;
    if (length <= 0 || reader->numChannels == 0 || length > std::numeric_limits<int>::max())
    {
        error = "empty or too long: " + file.getFullPathName();
        return false;
    }
    loaded.sampleRate = reader->sampleRate;
    loaded.samples.setSize ((int) reader->numChannels, (int) length);
    if (! reader->read (&loaded.samples, 0, (int) length, 0, true, true))
    {
        error = "could not read " + file.getFullPathName();
        return false;
    }
    return true;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& in, double fromRate, double toRate)
{
    if (fromRate == toRate || in.getNumSamples() == 0)
        return in;
    const double ratio = fromRate / toRate;
    const int outLength = std::max (1, (int) std::floor (in.getNumSamples() / ratio));
    juce::AudioBuffer<float> out (in.getNumChannels(), outLength);

    // The interpolator reads ahead, so it gets a copy padded with silence.
    const int pad = 8;
    juce::AudioBuffer<float> padded (in.getNumChannels(), in.getNumSamples() + pad);
    padded.clear();
    for (int c = 0; c < in.getNumChannels(); ++c)
    {
        padded.copyFrom (c, 0, in, c, 0, in.getNumSamples());
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.getReadPointer (c), out.getWritePointer (c), outLength);
    }
    return out;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               int bits, juce::String& error)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot make a " + juce::String (bits) + "-bit WAV writer";
        return false;
    }
    stream.release(); // the writer owns the stream now
    if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
    {
        error = "writing failed: " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace solvane::render
