#pragma once

#include "engine/Chain.h"
#include "processor/LoadMeter.h"
#include "processor/LoopPlayer.h"
#include "processor/Params.h"
#include "processor/Settings.h"
#include "processor/Workspace.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace solvane
{
// The effect as a JUCE audio processor: parameter tree, workspace (state, presets, compare
// registers), loop audition, the DSP chain and its load meter. On the audio thread it fixes up
// the input, lets an audition loop replace it, builds the block's chain parameters from the tree
// and the workspace's switches, runs the chain in runs of the prepared size and publishes the
// chain's readings after each run.
class SolvaneProcessor : public juce::AudioProcessor
{
public:
    // Levels published on the audio thread after every chain call; each its own relaxed atomic.
    struct Meters
    {
        std::atomic<float> inputRms { 0.0f };
        std::atomic<float> wetRms { 0.0f };
        std::atomic<float> engineRmsA { 0.0f };
        std::atomic<float> engineRmsB { 0.0f };
        std::atomic<float> duckDb { 0.0f };
        std::atomic<float> grainRms { 0.0f };
        std::atomic<bool> frozen { false };

        void publish (const tarnwick::space::solvane::Chain::Readings& r) noexcept;
        void clear() noexcept;
    };

    SolvaneProcessor();
    ~SolvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // What the chain would be given now: the tree's values with hidden rows at 0, the PRO row
    // at its defaults while PRO is off, and the bypass.
    tarnwick::space::solvane::ChainParams chainParams() const;
    // The wrapper this instance runs in: "VST3", "AU", "AUv3", "CLAP", "Standalone", ...
    juce::String pluginFormat() const;
    // The audition folders under the home folder, in search order.
    static juce::Array<juce::File> loopFolders();

    // Makes the face. The processor layer knows no editor: the plug-in's entry point, in the
    // editor layer, installs this before it creates the first processor. Without it the
    // processor has no editor.
    static std::function<juce::AudioProcessorEditor*(SolvaneProcessor&)> editorFactory;

    // The longest run handed to the chain in one call, as the last prepare set it.
    int preparedBlockSize() const noexcept { return blockSize; }

    // Members in construction order; the public ones are what the editor reads and drives.
    juce::AudioProcessorValueTreeState apvts;
    juce::AudioParameterBool* bypass = nullptr;
    Workspace workspace;
    Meters meters;
    tarnwick::appkit::LoopPlayer loop;
    juce::Array<juce::File> loopFiles;
    juce::SharedResourcePointer<Settings> settings;

private:
    params::Raw raw;
    tarnwick::space::solvane::Chain chain;
    int blockSize = 512;
    bool prepared = false;

public:
    tarnwick::appkit::LoadMeter loadMeter { 2 };
    // Last, so that it goes first: its destruction cancels a running check.
    tarnwick::appkit::UpdateChecker updateChecker;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SolvaneProcessor)
};
} // namespace solvane
