#pragma once

// A processor that records what reaches it, a holder that plays it, and an input picker whose
// output is easy to recognise.
#include "standalone/StandalonePluginHolder.h"
#include "support/NullProcessor.h"
#include "support/ScopedEnvironment.h"

#include <cmath>

namespace solvane::tests
{
class ProbeProcessor final : public NullProcessor
{
public:
    static constexpr float kOutputValue = 0.25f;

    explicit ProbeProcessor (bool acceptsMono = false)
        : NullProcessor ("Probe", BusesProperties()
                                      .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                      .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          mono (acceptsMono)
    {
    }

    // Per input channel, the lowest and highest sample seen since the last reset.
    struct Seen
    {
        float low = INFINITY, high = -INFINITY;
    };

    void reset()
    {
        seen[0] = seen[1] = {};
        largestBlock = 0;
        samples = 0;
    }

    Seen seen[2];
    int largestBlock = 0;
    int samples = 0;
    juce::MemoryBlock state;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto in = layout.getMainInputChannelSet();
        return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
               && (in == juce::AudioChannelSet::stereo() || (mono && in == juce::AudioChannelSet::mono()));
    }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        largestBlock = juce::jmax (largestBlock, buffer.getNumSamples());
        samples += buffer.getNumSamples();
        for (int c = 0; c < juce::jmin (2, getTotalNumInputChannels()); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (c, i);
                seen[c].low = juce::jmin (seen[c].low, x);
                seen[c].high = juce::jmax (seen[c].high, x);
            }
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.clear (c, 0, buffer.getNumSamples());
        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), kOutputValue, buffer.getNumSamples());
    }
    void getStateInformation (juce::MemoryBlock& out) override { out = state; }
    void setStateInformation (const void* data, int size) override { state = juce::MemoryBlock (data, (size_t) size); }

private:
    bool mono;
};

// A holder that plays a probe in place of the product's processor. The constructor makes the
// product's processor as always; usingProbe() swaps it the way "Reset to default state" does.
class ProbeHolder final : public juce::StandalonePluginHolder
{
public:
    explicit ProbeHolder (juce::PropertySet& settingsToUse)
        : StandalonePluginHolder (&settingsToUse, false)
    {
    }

    ProbeProcessor& usingProbe (bool acceptsMono = false)
    {
        probeAcceptsMono = acceptsMono;
        deletePlugin();
        createPlugin();
        startPlaying();
        return probe();
    }

    ProbeProcessor& probe() { return dynamic_cast<ProbeProcessor&> (*processor); }

    void createPlugin() override { adoptPlugin (std::make_unique<ProbeProcessor> (probeAcceptsMono)); }

    // Sets the mute switch and lets its listener run now rather than on the next message.
    void setMuted (bool muted)
    {
        getMuteInputValue() = muted;
        getMuteInputValue().getValueSource().sendChangeMessage (true);
    }

private:
    bool probeAcceptsMono = false;
};

// Picked channel k holds the first device input plus k + 1.
class MarkPicker final : public juce::StandalonePluginHolder::InputPicker
{
public:
    int opened = 0;

    void inputsOpened (juce::AudioIODevice&) override { ++opened; }
    void pick (const float* const* deviceInputs, int numDeviceInputs, float* const* picked,
               int numPicked, int numSamples) override
    {
        for (int k = 0; k < numPicked; ++k)
            for (int i = 0; i < numSamples; ++i)
                picked[k][i] = (numDeviceInputs > 0 ? deviceInputs[0][i] : 0.0f) + (float) (k + 1);
    }
};

} // namespace solvane::tests
