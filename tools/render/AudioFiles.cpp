/*
 * Moves whole audio buffers between files and memory and fits them to a sample rate. Reading and
 * writing report failure by returning false with a message for the user, while resampling cannot
 * fail. The functions share no state.
 */
#include "tools/render/AudioFiles.h"

#include <cmath>
#include <limits>

namespace solvane::render
{
bool readAudio (const juce::File& file, LoadedAudio& loaded, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return false;
    }
    using Read = tarnwick::appkit::AudioFileRead;
    // Only kRead returns from inside the switch; every other result reaches the return false
    // below.
    switch (tarnwick::appkit::readWholeAudioFile (file, std::numeric_limits<int>::max(), 1,
                                                  std::numeric_limits<int>::max(), loaded))
    {
        case Read::kRead: return true;
        case Read::kNotAudio: error = "not an audio file this tool reads: " + file.getFullPathName(); break;
        case Read::kBadLength: error = "empty or too long: " + file.getFullPathName(); break;
        case Read::kFailed: error = "could not read " + file.getFullPathName(); break;
    }
    return false;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& in, double fromRate, double toRate)
{
    if (fromRate == toRate || in.getNumSamples() == 0)
        return in;
    // Input samples consumed per output sample: 96000 to 48000 Hz gives 2, so 1001 samples become
    // 500. The minimum of 1 keeps a single sample from vanishing.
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
        // The interpolator remembers earlier samples, so each channel needs a fresh one, or the
        // end of one would leak into the next.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.getReadPointer (c), out.getWritePointer (c), outLength);
    }
    return out;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               int bits, juce::String& error)
{
    // JUCE's output stream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    // The writer takes over the stream only if it is made, so until then the unique_ptr keeps it
    // and frees it on failure.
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
