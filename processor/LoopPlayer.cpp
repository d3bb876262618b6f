/*
 * Finds loop files, loads one and plays it round and round at the host's rate. load decodes before
 * taking the lock, then exchanges samples, rate, position and name together, so render cannot pair
 * new samples with an old rate. render resamples by linear interpolation and carries its
 * fractional position from block to block; it does not look at `playing` itself.
 */
#include "processor/LoopPlayer.h"

#include "processor/WholeAudioFile.h"

#include <cmath>

namespace tarnwick::appkit
{
juce::Array<juce::File> LoopPlayer::find (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> result;
    for (const auto& folder : folders)
    {
        // Subfolders are not searched; each folder is sorted separately to keep the order of the
        // given list.
        if (! folder.isDirectory())
            continue;

        juce::StringArray paths;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.aif;*.aiff;*.flac",
                                                    juce::File::FollowSymlinks::yes))
            paths.add (f.getFullPathName());
        paths.sortNatural();
        for (const auto& p : paths)
            result.add (juce::File (p));
    }
    return result;
}

bool LoopPlayer::load (const juce::File& file)
{
    // One sample cannot be interpolated towards a neighbour.
    WholeAudioFile loaded;
    if (readWholeAudioFile (file, 2, 2, kMaxLength, loaded) != AudioFileRead::kRead)
        return false;
    auto& fresh = loaded.samples;

    const double rate = loaded.sampleRate > 0.0 ? loaded.sampleRate : 48000.0;
    {
        const juce::SpinLock::ScopedLockType held (lock);
        std::swap (buffer, fresh);
        fileRate = rate;
        position = 0.0;
        name = file.getFileNameWithoutExtension();
    }
    return true; // the old loop is freed here, outside the lock
}

bool LoopPlayer::render (juce::AudioBuffer<float>& block) noexcept
{
    const juce::SpinLock::ScopedTryLockType held (lock);
    if (! held.isLocked())
        return false;

    const int length = buffer.getNumSamples();
    if (length < 2 || buffer.getNumChannels() < 1 || block.getNumChannels() < 1)
        return false;

    const float* srcL = buffer.getReadPointer (0);
    const float* srcR = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    float* outL = block.getWritePointer (0);
    float* outR = block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr;

    const double len = length;
    // Loop samples per output sample: a 44.1 kHz loop on a 48 kHz host advances 0.91875 each time.
    const double step = fileRate / hostRate;
    // A position that is negative or not finite restarts at 0; the index taken from it must stay
    // below length.
    double pos = std::isfinite (position) && position >= 0.0 ? std::fmod (position, len) : 0.0;

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const int j = (int) pos;
        const auto f = (float) (pos - j);
        // The last sample is interpolated towards the first, so the seam has no gap.
        const int k = j + 1 < length ? j + 1 : 0;
        outL[i] = srcL[j] + (srcL[k] - srcL[j]) * f;
        if (outR != nullptr)
            outR[i] = srcR[j] + (srcR[k] - srcR[j]) * f;

        pos += step;
        // A step of a loop's length or more would leave the position past the end after one
        // subtraction.
        if (pos >= len)
            pos = std::fmod (pos, len);
    }
    position = pos;
    return true;
}
} // namespace tarnwick::appkit
