/*
 * Checks the loop player from finding files on disk to filling an audio block. The tests write
 * small WAV files whose sample values encode channel and index, so a wrong channel, position or
 * rate shows up as a wrong number. load() fills the buffer, name and file rate, and render() then
 * reads the buffer at a step of file rate over host rate, wrapping at the end. A refused load or
 * render must leave the earlier state untouched.
 */
#include "processor/LoopPlayer.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace solvane::tests
{
namespace
{
using tarnwick::appkit::LoopPlayer;

// Writes a WAV file whose channel c holds c * 1000 + the sample index.
bool writeWav (const juce::File& f, int channels, int length, double rate)
{
    f.getParentDirectory().createDirectory();
    // FileOutputStream appends to a file that already exists, so an old one has to go first.
    f.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned) channels, 32, {}, 0));
    if (writer == nullptr)
        return false;
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, (float) (c * 1000 + i) / 65536.0f);
    // The writer is destroyed on return, which completes the file and closes it before a test
    // loads it.
    return writer->writeFromAudioSampleBuffer (b, 0, length);
}

// What writeWav stores for this channel and index. The channels are 1000 / 65536, about 0.015,
// apart, far more than the tolerances used, so a swapped channel cannot pass.
float sampleValue (int channel, double index)
{
    return (float) ((channel * 1000 + index) / 65536.0);
}

struct LoopFixture : ::testing::Test
{
    juce::File dir = juce::File (homeFolder()).getChildFile ("loops");
    LoopPlayer loop;
    // Runs after every test, so no test finds the files of another.
    ~LoopFixture() override { dir.deleteRecursively(); }
};

TEST_F (LoopFixture, FindListsLoopFilesFolderByFolderSortedNaturally)
{
    auto a = dir.getChildFile ("a"), b = dir.getChildFile ("b");
    // The files are empty, so find() goes by the name alone. Natural order puts "take 2" before
    // "take 10"; the text file and the file in the subfolder are left out.
    for (auto name : { "take 10.wav", "take 2.flac", "take 1.aif", "notes.txt", "x.aiff" })
        a.getChildFile (name).create();
    a.getChildFile ("sub/deep.wav").create();
    b.getChildFile ("0 first.wav").create();

    const auto found = LoopPlayer::find ({ b, dir.getChildFile ("missing"), a });
    juce::StringArray names;
    for (const auto& f : found)
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString ("|"), "0 first.wav|take 1.aif|take 2.flac|take 10.wav|x.aiff");
    EXPECT_TRUE (LoopPlayer::find ({ dir.getChildFile ("missing") }).isEmpty());
}

TEST_F (LoopFixture, LoadRefusesWhatItCannotPlayAndKeepsTheLoadedLoop)
{
    const auto good = dir.getChildFile ("good.wav");
    ASSERT_TRUE (writeWav (good, 1, 100, 44100.0));
    ASSERT_TRUE (loop.load (good));
    EXPECT_EQ (loop.name, "good");
    EXPECT_EQ (loop.fileRate, 44100.0);

    // A loop of one sample is refused, while one of two samples loads, as a later test shows.
    const auto one = dir.getChildFile ("one.wav");
    ASSERT_TRUE (writeWav (one, 1, 1, 48000.0));
    const auto empty = dir.getChildFile ("empty.wav");
    empty.create();
    const auto text = dir.getChildFile ("text.wav");
    text.replaceWithText ("RIFF? no.");
    auto truncated = dir.getChildFile ("truncated.wav");
    ASSERT_TRUE (writeWav (truncated, 2, 4000, 48000.0));
    {
        juce::MemoryBlock bytes;
        truncated.loadFileAsData (bytes);
        // Keeps the header, which still promises 4000 frames, and only a few of the frames
        // themselves.
        truncated.replaceWithData (bytes.getData(), 200);
    }

    for (const auto& f : { one, empty, text, dir.getChildFile ("absent.wav") })
    {
        // A marker: a load that reset the position before it failed would be caught.
        loop.position = 12.5;
        EXPECT_FALSE (loop.load (f)) << f.getFileName();
        EXPECT_EQ (loop.name, "good") << f.getFileName();
        EXPECT_EQ (loop.buffer.getNumSamples(), 100) << f.getFileName();
        EXPECT_EQ (loop.position, 12.5) << f.getFileName();
    }
    // A file shorter than its header says reads as much as is there (JUCE pads with silence)
    // or is refused; either way nothing is read past the end.
    if (loop.load (truncated))
    {
        EXPECT_EQ (loop.buffer.getNumChannels(), 2);
    }
}

TEST_F (LoopFixture, ASixChannelFileLoadsItsFirstTwoChannels)
{
    const auto six = dir.getChildFile ("six.wav");
    ASSERT_TRUE (writeWav (six, 6, 50, 48000.0));
    ASSERT_TRUE (loop.load (six));
    ASSERT_EQ (loop.buffer.getNumChannels(), 2);
    // Expects 1007 / 65536, the file's own second channel, so the other channels are dropped and
    // not mixed in.
    EXPECT_NEAR (loop.buffer.getSample (1, 7), sampleValue (1, 7), 1e-6);
}

TEST_F (LoopFixture, RenderInterpolatesAtTheFilesRateAndWraps)
{
    const auto f = dir.getChildFile ("slow.wav");
    ASSERT_TRUE (writeWav (f, 2, 64, 44100.0));
    ASSERT_TRUE (loop.load (f));
    loop.hostRate = 48000.0;

    juce::AudioBuffer<float> block (2, 100);
    ASSERT_TRUE (loop.render (block));
    // The loop advances by less than one sample per output frame. Frame 69 reads at 63.39375, so
    // on channel 0 it blends sample 63 with sample 0: 63 - 63 * 0.39375 = 38.19, over 65536.
    const double step = 44100.0 / 48000.0;
    EXPECT_DOUBLE_EQ (step, 0.91875);
    for (int i : { 0, 1, 13, 69 }) // 69 * step = 63.4: between the last sample and the first
    {
        const double p = i * step;
        const int j = (int) p;
        const int k = (j + 1) % 64;
        for (int c = 0; c < 2; ++c)
        {
            const float expect = sampleValue (c, j) + (sampleValue (c, k) - sampleValue (c, j)) * (float) (p - j);
            EXPECT_NEAR (block.getSample (c, i), expect, 1e-6) << "i " << i << " c " << c;
        }
    }
    // 100 steps make 91.875, which wraps once to 27.875; the next block goes on from there.
    EXPECT_NEAR (loop.position, std::fmod (100 * step, 64.0), 1e-9);
}

TEST_F (LoopFixture, AStepOfALoopLengthOrMoreStaysInsideTheLoop)
{
    const auto f = dir.getChildFile ("tiny.wav");
    ASSERT_TRUE (writeWav (f, 1, 2, 48000.0));
    ASSERT_TRUE (loop.load (f));
    // At a host rate of 48000 the steps are 2, 5.5 and 1000.25 in a loop of two samples. Taking
    // the length off once is not enough: 5.5 would become 3.5, still outside, where the right
    // position is 1.5.
    for (double fileRate : { 96000.0, 48000.0 * 5.5, 48000.0 * 1000.25 })
    {
        loop.fileRate = fileRate;
        loop.position = 0.0;
        juce::AudioBuffer<float> block (2, 64);
        ASSERT_TRUE (loop.render (block));
        EXPECT_GE (loop.position, 0.0);
        EXPECT_LT (loop.position, 2.0) << fileRate;
        for (int i = 0; i < 64; ++i)
        {
            // Every output lies between the loop's two samples; the mono loop feeds both sides.
            EXPECT_GE (block.getSample (0, i), sampleValue (0, 0) - 1e-7f);
            EXPECT_LE (block.getSample (0, i), sampleValue (0, 1) + 1e-7f);
            EXPECT_EQ (block.getSample (1, i), block.getSample (0, i));
        }
    }
}

TEST_F (LoopFixture, RenderLeavesTheBlockAloneWhenItCannotPlay)
{
    juce::AudioBuffer<float> block (2, 16);
    block.clear();
    // A marker that shows whether a refused render cleared or wrote the block.
    block.setSample (0, 3, 0.5f);
    EXPECT_FALSE (loop.render (block)); // nothing loaded

    const auto f = dir.getChildFile ("loop.wav");
    ASSERT_TRUE (writeWav (f, 1, 32, 48000.0));
    ASSERT_TRUE (loop.load (f));
    {
        // SpinLock is not re-entrant, so render() cannot get it even on this same thread. It has
        // to try once and give up; if it waited, the test would hang here. The braces release the
        // lock before the last render, which must succeed.
        const juce::SpinLock::ScopedLockType held (loop.lock); // the message thread is inside
        EXPECT_FALSE (loop.render (block));
    }
    EXPECT_EQ (block.getSample (0, 3), 0.5f);
    EXPECT_EQ (loop.position, 0.0);
    EXPECT_TRUE (loop.render (block));
}
} // namespace
} // namespace solvane::tests
