#pragma once

// The effect's parameters set from `name=value` texts through their own text-to-value
// functions, and read back as one chain record the way the processor reads them.

#include "processor/Params.h"

namespace solvane::render
{
class TextParams
{
public:
    TextParams();
    ~TextParams();

    // name is a parameter id ("voiceblevel") or its name ("B level"), case and spaces ignored;
    // "bypass" is accepted too. A choice takes one of its names ("+19", "Off"; "19" works).
    // False with a message when the name or the value is not known.
    bool set (const juce::String& name, const juce::String& text, juce::String& error);

    tarnwick::space::solvane::ChainParams read() const;

    // Every parameter as "id=text", in slot order.
    juce::String describe() const;
    // One line a parameter: id, name, range and default, as the parameters show them.
    juce::String list() const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree;
    juce::RangedAudioParameter* find (const juce::String& name) const;
};
} // namespace solvane::render
