#pragma once

// The render tool's command line.

#include "tools/render/Signals.h"

#include <utility>
#include <vector>

namespace solvane::render
{
struct Options
{
    juce::String inputFile; // empty: a generated signal
    SignalSpec signal;      // used when there is no input file
    bool lengthGiven = false;
    double tailSeconds = 4.0; // silence after the input, for the cloud to ring out
    double sampleRate = 0.0;  // 0: the file's own rate, or 48000
    int blockSize = 512;
    bool mono = false;
    juce::String outputFile = "solvane-render.wav";
    int bits = 24;
    double freezeEvery = 0.0; // toggle freeze every this many seconds; 0: never
    double readingsEvery = 1.0;
    std::vector<std::pair<juce::String, juce::String>> settings; // name=value, in order
    bool demo = false;
    bool list = false;
    bool help = false;
};

struct ParsedOptions
{
    Options options;
    juce::String error; // empty when the command line was understood
};

ParsedOptions parseOptions (const juce::StringArray& args);

// The demo: a few plucks through the defaults into `outputFile`, about 8 seconds.
Options demoOptions (const juce::String& outputFile);

juce::String usage();
} // namespace solvane::render
