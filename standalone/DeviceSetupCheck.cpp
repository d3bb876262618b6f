/*
 * Checks a stored set-up attribute by attribute and rejects it at the first unusable value; text
 * that does not parse as a number reads as 0 and is rejected too.
 */
#include "standalone/DeviceSetupCheck.h"

#include <cmath>

namespace juce::device_setup
{
namespace
{
bool isChannelList (const String& text)
{
    return text.isNotEmpty() && text.containsOnly ("01");
}
} // namespace

bool numbersAreUsable (const XmlElement& setup)
{
    if (setup.hasAttribute ("audioDeviceRate"))
    {
        const auto rate = setup.getDoubleAttribute ("audioDeviceRate");
        // NaN compares false with everything, so the sign test alone would let it through.
        if (! std::isfinite (rate) || rate <= 0.0)
            return false;
    }
    if (setup.hasAttribute ("audioDeviceBufferSize") && setup.getIntAttribute ("audioDeviceBufferSize") <= 0)
        return false;
    for (const auto* channels : { "audioDeviceInChans", "audioDeviceOutChans" })
        if (setup.hasAttribute (channels) && ! isChannelList (setup.getStringAttribute (channels)))
            return false;
    return true;
}
} // namespace juce::device_setup
