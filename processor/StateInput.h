#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace solvane::state_input
{
// The XML of a state blob, read only once the blob has passed the state guard (size, UTF-8,
// nesting depth, element and attribute counts, no markup declarations); null when it is
// refused or unreadable.
std::unique_ptr<juce::XmlElement> read (const void* data, int size);

// Replaces, in `state` and anywhere below it, the "value" of every element whose "id" names a
// parameter of `tree` by that parameter's default when it is not a finite number within the
// parameter's range. Elements of any type count: the parameter tree reads a parameter's value
// from any child of its state that carries the parameter's id, not only from "PARAM" ones.
void clampParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree);

// Sets the parameters that a parameter state (a "Solvane" tree) gives straight away, from any
// thread (the parameters' values are atomic), reading its children as the parameter tree does
// when the state is put into it: any child that carries a parameter's id, the last such child
// winning, and the default where it has no "value".
void setParameters (const juce::ValueTree& parameterState, juce::AudioProcessorValueTreeState& tree);
} // namespace solvane::state_input
