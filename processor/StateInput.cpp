/*
 * Turns saved bytes into XML and carries stored parameter values into the live parameters. A blob
 * passes through read first; once the caller has made a value tree of it, clampParameters repairs
 * that tree in place, so that setParameters, which checks no range itself, meets finite values
 * within range.
 */
#include "processor/StateInput.h"

#include "guard/StateGuard.h"

#include <cmath>

namespace solvane::state_input
{
namespace
{
// The first four bytes of JUCE's binary XML form.
constexpr std::uint32_t kBinaryXmlMagic = 0x21324356;

const juce::Identifier kParam ("PARAM");
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

// The value of a "PARAM" child as the parameter tree itself reads it.
float valueOf (const juce::ValueTree& param) { return (float) param.getProperty (kValue); }

template<typename Fn>
void forEachParam (const juce::ValueTree& state, Fn&& fn)
{
    // A "PARAM" node is handed over and not searched further; any other node is descended into, so
    // lists nested in compare registers are reached too.
    for (auto child : state)
    {
        if (child.hasType (kParam))
            fn (child);
        else
            forEachParam (child, fn); // the guard has bounded the depth
    }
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
    forEachParam (state, [&] (juce::ValueTree param)
                  {
        auto* p = tree.getParameter (param.getProperty (kId).toString());
        if (p == nullptr || ! param.hasProperty (kValue))
            return;
        const auto range = p->getNormalisableRange();
        const float v = valueOf (param);
        // NaN passes both range comparisons, hence the separate test. With a range of 0 to 1, a
        // stored 1.5 becomes the default and 1.0 stays.
        if (! std::isfinite (v) || v < range.start || v > range.end)
            param.setProperty (kValue, p->convertFrom0to1 (p->getDefaultValue()), nullptr); });
}

void setParameters (const juce::ValueTree& parameterState, juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& param : parameterState)
    {
        if (! param.hasType (kParam) || ! param.hasProperty (kValue))
            continue;
        if (auto* p = tree.getParameter (param.getProperty (kId).toString()))
        {
            const float normalised = p->convertTo0to1 (valueOf (param));
            // An unchanged value is skipped, so the host gets no needless notification.
            if (normalised != p->getValue())
                p->setValueNotifyingHost (normalised);
        }
    }
}
} // namespace solvane::state_input
