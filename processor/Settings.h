#pragma once

#include "processor/SharedPropertiesFile.h"

#include <memory>

namespace solvane
{
// The product's settings file, shared by every processor instance in the process (through
// juce::SharedResourcePointer) and, under an inter-process lock, with other processes: the update
// checker's memory, the editor's zoom and the remembered input choices. XML, saved 3 s after a
// change and when the last instance goes. On Linux it lies in Pellomar/Solvane under the settings
// root ($XDG_CONFIG_HOME, else ~/.config).
class Settings
{
public:
    Settings();

    static juce::PropertiesFile::Options options();
    // Where the file lies: Solvane.settings in Pellomar/Solvane under the user's configuration
    // (Application Support) folder.
    static juce::File location();

private:
    juce::InterProcessLock lock { "Pellomar.Solvane.settings" };

public:
    std::unique_ptr<juce::PropertiesFile> file;
};
} // namespace solvane
