#include "processor/SettingsRoot.h"

namespace tarnwick::appkit
{
juce::File settingsRoot()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE's own answer on Linux never looks at the environment variable.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);
#endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace tarnwick::appkit
