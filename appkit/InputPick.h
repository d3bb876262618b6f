#pragma once
// The audio-thread router of the standalone host: turns the device's active input channels
// into the processor's input channels by the choice of the moment, ramping the gains over
// 20 ms whenever the choice changes, and keeps the peak level of every device input for the
// meters. Fixed arrays for 64 device channels and three buses (left, right, every further
// channel); nothing is allocated, locked or asked of the system on the audio thread.
#include "appkit/InputChoice.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarnwick::appkit
{
struct InputPick
{
    static constexpr int kBuses = 3;
    using Gains = std::array<std::array<float, kMaxDeviceInputs>, kBuses>;

    // Per device channel, its place among the block's input pointers, or -1 when inactive.
    std::array<int, kMaxDeviceInputs> map {};
    // The published choice (InputChoice::toWord), written by the message thread.
    std::atomic<std::uint32_t> word { 0 };
    // Per device channel, the largest absolute sample since the message thread last took it.
    std::array<std::atomic<float>, kMaxDeviceInputs> peaks {};
    Gains current {};
    Gains target {};
    InputChoice aimed {};
    int rampLeft = 0;
    float step = 0.0f;

    // A device with these active inputs (bit i = channel i) starts at this rate. Only while
    // the audio callback cannot run.
    void prepare (double sampleRate, std::uint64_t activeMask);

    // Audio thread, once per block: writes every picked channel.
    void process (const float* const* deviceInputs, int numDeviceInputs,
                  float* const* pickedChannels, int numPickedChannels, int numSamples);

    // Builds the targets for a choice and starts a ramp towards them; gives the ramp's step.
    float aim (InputChoice choice);
    // Writes one bus into `out` (null: only moves the bus's gains on by the block).
    void mix (int bus, float* out, const float* const* deviceInputs, int numDeviceInputs, int numSamples);

private:
    void takePeaks (const float* const* deviceInputs, int numDeviceInputs, int numSamples);
};
} // namespace tarnwick::appkit
