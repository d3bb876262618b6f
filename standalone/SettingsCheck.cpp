/*
 * Lets only the first caller print, by an atomic exchange; the path plays no part, so later files
 * stay silent.
 */
#include "standalone/SettingsCheck.h"

#include <atomic>
#include <iostream>

namespace juce::settings_check
{
void reportUnwritable (const File& file)
{
    static std::atomic<bool> reported { false };

    if (! reported.exchange (true))
        std::cerr << "Solvane: the settings file " << file.getFullPathName() << " can't be written; settings will not be kept\n";
}
} // namespace juce::settings_check
