// solvane_render: renders a file or a generated signal through the chain with parameters
// given as name=value texts, writes a WAV file and prints the chain's readings.

#include "tools/render/AudioFiles.h"
#include "tools/render/Options.h"
#include "tools/render/Render.h"
#include "tools/render/TextParams.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace solvane::render;

// Turns a linear level into decibels, six characters wide to keep the columns aligned: 0.5 becomes
// "  -6.0". Zero has no logarithm and gets a fixed text of the same width.
juce::String dbText (double linear)
{
    if (linear <= 0.0)
        return "  -inf";
    return juce::String (20.0 * std::log10 (linear), 1).paddedLeft (' ', 6);
}

// Prints one row under the heading that run writes. The levels are linear and go through dbText;
// duckDb is printed as it stands.
void printReadings (const TimedReadings& t)
{
    const auto& r = t.readings;
    std::cout << juce::String (t.time, 2).paddedLeft (' ', 7) << " s"
              << "  in " << dbText (r.inputRms) << "  wet " << dbText (r.wetRms)
              << "  A " << dbText (r.engineRmsA) << "  B " << dbText (r.engineRmsB)
              << "  duck " << juce::String (r.duckDb, 1).paddedLeft (' ', 6)
              << "  grain " << dbText (r.grainRms) << "  frozen " << (r.frozen ? "yes" : "no")
              << "\n";
}

// Does the whole job after parsing and returns the exit code: 0 for success, 1 when a file cannot
// be read or written, 2 for a refused setting, 3 for non-finite output. Settings are applied
// before any audio is touched, so a mistyped one costs no rendering.
int run (const Options& o)
{
    TextParams params;
    if (o.list)
    {
        std::cout << params.list();
        return 0;
    }
    for (const auto& [name, text] : o.settings)
    {
        juce::String error;
        if (! params.set (name, text, error))
        {
            std::cerr << "solvane_render: " << error << "\n";
            return 2;
        }
    }

    // A rate of 0 means none was given. The 48000 is then provisional, since an input file
    // replaces it below with its own rate.
    double rate = o.sampleRate > 0.0 ? o.sampleRate : 48000.0;
    juce::AudioBuffer<float> input;
    juce::String source;
    if (o.inputFile.isNotEmpty())
    {
        LoadedAudio loaded;
        juce::String error;
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.inputFile);
        if (! readAudio (file, loaded, error))
        {
            std::cerr << "solvane_render: " << error << "\n";
            return 1;
        }
        if (o.sampleRate <= 0.0)
            rate = loaded.sampleRate;
        // Without a requested rate both rates are equal here and the samples come back unchanged.
        input = resample (loaded.samples, loaded.sampleRate, rate);
        source = file.getFileName() + " (" + juce::String (juce::roundToInt (loaded.sampleRate)) + " Hz, "
                 + juce::String (loaded.samples.getNumChannels()) + " ch)";
    }
    else
    {
        input = generate (o.signal, rate);
        // Indexed by the enum's value, so the order must follow Signal.
        static const char* const kNames[] = { "impulse", "sine burst", "noise", "plucks" };
        source = juce::String (kNames[(int) o.signal.kind]) + " of " + juce::String (o.signal.seconds, 2) + " s";
    }

    // One or two channels, and silence after them for the cloud to ring out.
    const int channels = std::min (2, input.getNumChannels());
    // At 48000 Hz the default 4 s make 192000 samples. They lengthen the buffer itself, because
    // render produces exactly as many samples as it is given.
    const int tail = (int) std::lround (o.tailSeconds * rate);
    juce::AudioBuffer<float> padded (channels, input.getNumSamples() + tail);
    // A new AudioBuffer is not zeroed, so this makes the tail silent. Channels of the input past
    // the second are dropped.
    padded.clear();
    for (int c = 0; c < channels; ++c)
        padded.copyFrom (c, 0, input, c, 0, input.getNumSamples());

    const ChainParams base = params.read();
    RenderSetup setup;
    setup.sampleRate = rate;
    setup.blockSize = o.blockSize;
    setup.mono = o.mono;
    setup.readingsEvery = o.readingsEvery;
    // The options are captured by reference, which holds because render calls this only while run
    // is still active.
    setup.paramsAt = [&o, base] (double t)
    {
        ChainParams p = base;
        // Odd intervals flip the freeze, even ones keep it as set: with 2 s, time 0 to 2 is as
        // set, 2 to 4 flipped, 4 to 6 as set. Since t is a block's start, the flip waits for the
        // next block: at 48000 Hz with blocks of 512 it comes at sample 96256, not 96000.
        if (o.freezeEvery > 0.0 && (static_cast<long long> (t / o.freezeEvery) % 2) == 1)
            p.freeze = ! base.freeze;
        return p;
    };

    std::cout << "Solvane render: " << source << " + " << juce::String (o.tailSeconds, 2) << " s tail at "
              << juce::String (juce::roundToInt (rate)) << " Hz, blocks of " << o.blockSize << ", " << (o.mono ? "mono" : "stereo")
              << "\n"
              << params.describe() << "\n";
    if (o.freezeEvery > 0.0)
        std::cout << "freeze toggled every " << juce::String (o.freezeEvery, 2) << " s\n";
    std::cout << "   time      input(dB)   wet       A         B       duck(dB)  grain      (readings of the block ending then)\n";

    const auto result = render (padded, setup);
    for (const auto& r : result.readings)
        printReadings (r);

    const auto& out = result.output;
    float peak = 0.0f;
    double power = 0.0;
    // The peak is the loudest channel's, while the rms averages the channels' power rather than
    // their levels: rms values of 0.5 and 0 give a power of 0.125, which prints as -9.0 dBFS.
    for (int c = 0; c < out.getNumChannels(); ++c)
    {
        peak = std::max (peak, out.getMagnitude (c, 0, out.getNumSamples()));
        const float rms = out.getRMSLevel (c, 0, out.getNumSamples());
        power += (double) rms * rms / out.getNumChannels();
    }
    // The length includes the tail. Divided by the chain's time it gives the speed: 8 s rendered
    // in 0.1 s is 80 times real time. A measured time of zero prints 0 instead of dividing by it.
    const double seconds = out.getNumSamples() / rate;
    std::cout << "output: peak " << dbText (peak).trim() << " dBFS, rms " << dbText (std::sqrt (power)).trim()
              << " dBFS, " << juce::String (seconds, 2) << " s; chain time " << juce::String (result.processSeconds, 3)
              << " s (" << juce::String (juce::roundToInt (result.processSeconds > 0.0 ? seconds / result.processSeconds : 0.0))
              << "x real time)\n";
    // Integer samples cannot hold values above full scale, but 32-bit float can. A peak of exactly
    // 1 brings no warning.
    if (peak > 1.0f && o.bits != 32)
        std::cout << "warning: the output clips in a " << o.bits << "-bit file (use --bits 32 or a lower output)\n";

    juce::String error;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.outputFile);
    if (! writeWav (file, out, rate, o.bits, error))
    {
        std::cerr << "solvane_render: " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << file.getFullPathName() << "\n";
    // Tested after the write so that the file is still there to listen to, although the run counts
    // as failed.
    if (result.nonFinite > 0)
    {
        std::cerr << "solvane_render: " << result.nonFinite << " non-finite output samples (written as 0)\n";
        return 3;
    }
    return 0;
}
} // namespace

// Turns the arguments into options and handles errors and help before JUCE is started. An error
// wins over a request for help.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseOptions (args);
    if (parsed.error.isNotEmpty())
    {
        std::cerr << "solvane_render: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help)
    {
        std::cout << usage();
        return 0;
    }
    // The parameter tree needs JUCE's message machinery (no window is opened).
    juce::ScopedJuceInitialiser_GUI juce;
    return run (parsed.options);
}
