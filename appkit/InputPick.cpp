/*
 * Routes device inputs to the output buses block by block. prepare must come first: it lays out
 * the channel map and sets step, by which aim divides. From then on process updates the peaks,
 * compares the published word with the choice last aimed at, calls aim when they differ, and lets
 * mix move current towards target. Gains, step and map are plain members, so prepare may not
 * overlap process; only word and peaks are atomic.
 */
#include "appkit/InputPick.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarnwick::appkit
{
namespace
{
constexpr double kRampSeconds = 0.02;

bool isInput (int channel)
{
    // The casts turn a negative channel into a huge unsigned value, so one comparison rejects both
    // ends of the range.
    return (unsigned) channel < (unsigned) kMaxDeviceInputs;
}

float towards (float gain, float goal, float by)
{
    // The clamp lands exactly on the goal and never beyond it, which lets mix recognise a finished
    // ramp by plain equality.
    return gain < goal ? std::fmin (gain + by, goal) : std::fmax (gain - by, goal);
}
} // namespace

void InputPick::prepare (double sampleRate, std::uint64_t activeMask)
{
    int position = 0;
    // Positions count active channels only: with bits 1 and 3 set, channel 1 maps to 0, channel 3
    // to 1 and the rest to -1.
    for (int i = 0; i < kMaxDeviceInputs; ++i)
        map[(size_t) i] = (activeMask & inputBit (i)) != 0 ? position++ : -1;

    for (auto& p : peaks)
        p.store (0.0f, std::memory_order_relaxed);

    // A full swing from 0 to 1 takes 960 steps at 48000 Hz. fmax keeps a zero, negative or NaN
    // rate from spoiling the division.
    step = (float) (1.0 / (std::fmax (sampleRate, 1.0) * kRampSeconds));
    aim (InputChoice::fromWord (word.load (std::memory_order_relaxed)));
    // Starts with the gains on target, so nothing fades over from the gains of an earlier run.
    current = target;
    rampLeft = 0;
}

// Only target is rebuilt; current stays where it is, so a choice that arrives mid-ramp carries on
// from the gains reached so far without a jump.
float InputPick::aim (InputChoice choice)
{
    aimed = choice;
    for (auto& bus : target)
        bus.fill (0.0f);

    const auto onEveryBus = [this] (int channel, float gain)
    {
        // Gains add up, so a summed choice that names one channel twice gives 0.5 + 0.5 = 1, and a
        // channel out of range adds nothing.
        if (isInput (channel))
            for (auto& bus : target)
                bus[(size_t) channel] += gain;
    };

    switch (choice.kindOrSingle())
    {
        case InputChoice::kSummed:
            onEveryBus (choice.first, 0.5f);
            onEveryBus (choice.second, 0.5f);
            break;
        case InputChoice::kPair:
            // Each half of a pair feeds one bus alone; the third bus keeps zero targets and fades
            // to silence.
            if (isInput (choice.first))
                target[0][(size_t) choice.first] += 1.0f;
            if (isInput (choice.second))
                target[1][(size_t) choice.second] += 1.0f;
            break;
        default:
            onEveryBus (choice.first, 1.0f);
            break;
    }

    // The two extra samples leave room for rounding in the repeated float additions before process
    // snaps the gains to target.
    rampLeft = (int) std::ceil (1.0 / (double) step) + 2;
    return step;
}

void InputPick::takePeaks (const float* const* deviceInputs, int numDeviceInputs, int numSamples)
{
    for (int i = 0; i < kMaxDeviceInputs; ++i)
    {
        const int at = map[(size_t) i];
        if (at < 0 || at >= numDeviceInputs || deviceInputs[at] == nullptr)
            continue;

        // Four running maxima (a NaN never wins a comparison); only finite samples count, as
        // one infinite sample would hold the meter full for good.
        const float* in = deviceInputs[at];
        float m[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        int s = 0;
        for (; s + 4 <= numSamples; s += 4)
            for (int k = 0; k < 4; ++k)
                m[k] = std::max (m[k], std::fabs (in[s + k]));
        for (; s < numSamples; ++s)
            m[0] = std::max (m[0], std::fabs (in[s]));
        float largest = std::max (std::max (m[0], m[1]), std::max (m[2], m[3]));
        if (largest > FLT_MAX)
        {
            largest = 0.0f;
            for (s = 0; s < numSamples; ++s)
            {
                const float a = std::fabs (in[s]);
                largest = a > largest && a <= FLT_MAX ? a : largest;
            }
        }

        auto& peak = peaks[(size_t) i];
        float stored = peak.load (std::memory_order_relaxed);
        // A failed exchange reloads stored, so the loop retries against the newest value and ends
        // once that is no smaller than this block's peak.
        while (largest > stored && ! peak.compare_exchange_weak (stored, largest, std::memory_order_relaxed))
        {
        }
    }
}

void InputPick::process (const float* const* deviceInputs, int numDeviceInputs,
                         float* const* pickedChannels, int numPickedChannels, int numSamples)
{
    if (numSamples < 1)
        return;

    takePeaks (deviceInputs, numDeviceInputs, numSamples);

    const auto published = InputChoice::fromWord (word.load (std::memory_order_relaxed));
    if (! published.sameAs (aimed))
        aim (published);

    float* outs[kBuses] = { nullptr, nullptr, nullptr };
    if (numPickedChannels >= 1)
        outs[0] = pickedChannels[0];
    if (numPickedChannels >= 2)
        outs[1] = pickedChannels[1];
    int furtherAt = -1;
    for (int c = 2; c < numPickedChannels && furtherAt < 0; ++c)
        if (pickedChannels[c] != nullptr)
            furtherAt = c;
    if (furtherAt >= 0)
        outs[2] = pickedChannels[furtherAt];

    // Buses without a buffer go through mix too, so that their gains keep pace with the ramp.
    for (int bus = 0; bus < kBuses; ++bus)
        mix (bus, outs[bus], deviceInputs, numDeviceInputs, numSamples);

    if (outs[2] != nullptr)
        for (int c = furtherAt + 1; c < numPickedChannels; ++c)
            if (pickedChannels[c] != nullptr)
                for (int s = 0; s < numSamples; ++s)
                    pickedChannels[c][s] = outs[2][s];

    rampLeft -= numSamples;
    if (rampLeft <= 0)
    {
        // Snapping removes what rounding has left over, so mix finds gain and goal equal again and
        // drops the deselected channels from its list.
        rampLeft = 0;
        current = target;
    }
}

void InputPick::mix (int bus, float* out, const float* const* deviceInputs, int numDeviceInputs, int numSamples)
{
    if (bus < 0 || bus >= kBuses)
        return;
    auto& gains = current[(size_t) bus];
    const auto& goals = target[(size_t) bus];

    int listed[kMaxDeviceInputs];
    int count = 0;
    // A channel stays listed while its gain is above zero, even with a zero goal, so a deselected
    // input fades out instead of being cut.
    for (int i = 0; i < kMaxDeviceInputs; ++i)
        if (gains[(size_t) i] > 0.0f || goals[(size_t) i] > 0.0f)
            listed[count++] = i;

    if (out == nullptr)
    {
        // One stride covers the whole block: 480 samples at 48000 Hz move a gain by 0.5, still
        // stopped at its goal.
        const float by = step * (float) numSamples;
        for (int k = 0; k < count; ++k)
            gains[(size_t) listed[k]] = towards (gains[(size_t) listed[k]], goals[(size_t) listed[k]], by);
        return;
    }
    if (numSamples <= 0)
        return;

    // Clearing comes before the inputs are read, so an output buffer may not share memory with a
    // device input.
    for (int s = 0; s < numSamples; ++s)
        out[s] = 0.0f;

    for (int k = 0; k < count; ++k)
    {
        const int channel = listed[k];
        const int at = map[(size_t) channel];
        const float* in = at >= 0 && at < numDeviceInputs ? deviceInputs[at] : nullptr;
        float gain = gains[(size_t) channel];
        const float goal = goals[(size_t) channel];

        if (in == nullptr)
        {
            // A missing input adds silence, yet its gain ends the block where that of a present
            // one would.
            for (int s = 0; s < numSamples; ++s)
                gain = towards (gain, goal, step);
        }
        else if (gain == goal)
        {
            // Steady: the same sum without stepping the gain.
            for (int s = 0; s < numSamples; ++s)
                out[s] += in[s] * gain;
        }
        else
        {
            for (int s = 0; s < numSamples; ++s)
            {
                gain = towards (gain, goal, step);
                out[s] += in[s] * gain;
            }
        }
        gains[(size_t) channel] = gain;
    }
}
} // namespace tarnwick::appkit
