#include "processor/StateInput.h"

#include "guard/StateGuard.h"

#include <cmath>

namespace solvane::state_input
{
namespace
{
// The first four bytes of JUCE's binary XML form.
constexpr std::uint32_t kBinaryXmlMagic = 0x21324356;

const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

// The parameter whose value an element gives, whatever the element's type.
juce::RangedAudioParameter* parameterOf (const juce::ValueTree& element, juce::AudioProcessorValueTreeState& tree)
{
    return element.hasProperty (kId) ? tree.getParameter (element.getProperty (kId).toString()) : nullptr;
}

float defaultOf (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); }

// The value an element gives its parameter, as the parameter tree itself reads it.
float valueOf (const juce::ValueTree& element, const juce::RangedAudioParameter& p)
{
    return (float) element.getProperty (kValue, defaultOf (p));
}
} // namespace

std::unique_ptr<juce::XmlElement> read (const void* data, int size)
{
    // A negative size must stop here, because the cast to size_t below would make it huge.
    if (data == nullptr || size <= 0)
        return nullptr;
    if (guard::checkBinaryXml (data, (std::size_t) size, kBinaryXmlMagic) != guard::Verdict::kOk)
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (data, size);
}

void clampParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
    if (auto* p = parameterOf (state, tree); p != nullptr && state.hasProperty (kValue))
    {
        const auto range = p->getNormalisableRange();
        const float v = valueOf (state, *p);
        if (! std::isfinite (v) || v < range.start || v > range.end)
            state.setProperty (kValue, defaultOf (*p), nullptr);
    }
    for (auto child : state)
        clampParameters (child, tree); // the guard has bounded the depth
}

void setParameters (const juce::ValueTree& parameterState, juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& child : parameterState)
    {
        if (auto* p = parameterOf (child, tree))
        {
            const float normalised = p->convertTo0to1 (valueOf (child, *p));
            if (normalised != p->getValue())
                p->setValueNotifyingHost (normalised);
        }
    }
}
} // namespace solvane::state_input
