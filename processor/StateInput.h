#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace solvane::state_input
{
// The XML of a state blob, read only once the blob has passed the state guard (size, UTF-8,
// nesting depth, element and attribute counts, no markup declarations); null when it is
// refused or unreadable.
std::unique_ptr<juce::XmlElement> read (const void* data, int size);

// Replaces, anywhere in `state`, the "value" of every "PARAM" child that names a parameter
// of `tree` by that parameter's default when it is not a finite number within the
// parameter's range.
void clampParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree);

// Sets the parameters listed in a parameter state (a "Solvane" tree of "PARAM" children)
// straight away, from any thread: the parameters' values are atomic.
void setParameters (const juce::ValueTree& parameterState, juce::AudioProcessorValueTreeState& tree);
} // namespace solvane::state_input
