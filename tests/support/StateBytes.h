#pragma once
// A processor's saved state as bytes, and the "SolvaneState" tree inside such bytes.
#include <juce_audio_processors/juce_audio_processors.h>

namespace solvane::tests
{
inline juce::ValueTree treeOf (const juce::MemoryBlock& bytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

inline juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), bytes);
    return bytes;
}

inline juce::MemoryBlock saved (juce::AudioProcessor& p)
{
    juce::MemoryBlock bytes;
    p.getStateInformation (bytes);
    return bytes;
}
} // namespace solvane::tests
