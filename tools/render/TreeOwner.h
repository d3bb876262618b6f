#pragma once

// A processor with nothing but the effect's parameter tree, for tools and tests that need the
// parameters as a host sees them without the whole effect (the tree needs an owning processor).

#include "processor/Params.h"

namespace solvane::render
{
struct TreeOwner final : juce::AudioProcessor
{
    TreeOwner()
        : tree (*this, nullptr, "Solvane", params::layout())
    {
    }
    const juce::String getName() const override { return "TreeOwner"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};
} // namespace solvane::render
