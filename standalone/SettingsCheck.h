#pragma once

#include <juce_core/juce_core.h>

namespace juce::settings_check
{
// One line on standard error, once per process, that the settings can't be written.
void reportUnwritable (const File& file);
} // namespace juce::settings_check
