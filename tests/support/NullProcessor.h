#pragma once
// A processor that does nothing: no editor, no programs, no state, silence in and out. Tests
// and tools derive from it to get a host-facing processor with only the parts they need (the
// parameter tree needs an owning processor).
#include <juce_audio_processors/juce_audio_processors.h>

namespace solvane::tests
{
class NullProcessor : public juce::AudioProcessor
{
public:
    explicit NullProcessor (juce::String nameIn, const BusesProperties& buses = BusesProperties())
        : juce::AudioProcessor (buses),
          name (std::move (nameIn))
    {
    }

    const juce::String getName() const override { return name; }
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

private:
    juce::String name;
};
} // namespace solvane::tests
