#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick::appkit
{
// The user's folder for settings, the one root under which the product keeps all its files
// (the application settings file, the product settings file, the GL guard's files). On Linux
// it is $XDG_CONFIG_HOME when that is an absolute path, else ~/.config; elsewhere JUCE's user
// application-data folder.
juce::File settingsRoot();
} // namespace tarnwick::appkit
