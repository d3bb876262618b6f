#pragma once
// A processor's saved state as bytes, and the "SolvaneState" tree inside such bytes.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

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

// The first element of `state` (itself included, of any type) whose "id" names a parameter of
// `tree` and whose "value" is not a finite number within that parameter's range, as XML;
// empty when there is none.
inline juce::String insaneValueIn (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
    if (auto* p = tree.getParameter (state.getProperty ("id").toString()); p != nullptr && state.hasProperty ("value"))
    {
        const float v = state.getProperty ("value");
        const auto range = p->getNormalisableRange();
        if (! std::isfinite (v) || v < range.start || v > range.end)
            return state.toXmlString();
    }
    for (const auto& child : state)
        if (auto found = insaneValueIn (child, tree); found.isNotEmpty())
            return found;
    return {};
}

// What is wrong with the parameter values in saved state bytes, empty when nothing is: "nan"
// or "inf" in the text, or a value that insaneValueIn finds.
inline juce::String problemInSaved (const juce::MemoryBlock& bytes, juce::AudioProcessorValueTreeState& tree)
{
    const auto text = bytes.toString();
    if (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf"))
        return text;
    return insaneValueIn (treeOf (bytes), tree);
}
} // namespace solvane::tests
