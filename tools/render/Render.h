#pragma once

// Runs a buffer through the chain in blocks, as a host would, and keeps the readings.

#include "engine/Chain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace solvane::render
{
using tarnwick::space::solvane::Chain;
using tarnwick::space::solvane::ChainParams;

struct RenderSetup
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool mono = false;          // one channel through the chain's mono path
    double readingsEvery = 1.0; // seconds between kept readings; 0 keeps only the last
    // Called before every block with the block's start time in seconds; returns its record.
    std::function<ChainParams (double)> paramsAt;
};

struct TimedReadings
{
    double time = 0.0; // end of the block the readings belong to, seconds
    Chain::Readings readings;
};

struct RenderResult
{
    juce::AudioBuffer<float> output;
    std::vector<TimedReadings> readings; // every readingsEvery seconds, and the last block's
    double processSeconds = 0.0;         // wall time spent in the chain
    int nonFinite = 0;                   // non-finite output samples (written as 0)
};

// `input` holds one or two channels (one is copied to both sides for a stereo render).
RenderResult render (const juce::AudioBuffer<float>& input, const RenderSetup& setup);
} // namespace solvane::render
