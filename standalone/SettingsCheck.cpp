/*
 * Moves a settings file that can't be read out of the way and reports one that can't be written.
 */
#include "standalone/SettingsCheck.h"

#include "processor/SettingsFileGuard.h"

#include <atomic>
#include <iostream>

namespace juce::settings_check
{
bool setAsideIfUnreadable (const File& file)
{
    // A missing or empty file holds nothing worth keeping, so it stays.
    if (! file.existsAsFile() || file.getSize() == 0 || solvane::settings_file::readable (file))
        return false;

    return solvane::settings_file::setAside (file);
}

void reportUnwritable (const File& file)
{
    static std::atomic<bool> reported { false };

    // exchange() returns the old value, so only the first caller prints.
    if (! reported.exchange (true))
        std::cerr << "Solvane: the settings file " << file.getFullPathName() << " can't be written; settings will not be kept\n";
}
} // namespace juce::settings_check
