#include "processor/Settings.h"

#include "processor/SettingsFileGuard.h"
#include "processor/SettingsRoot.h"

namespace solvane
{
juce::PropertiesFile::Options Settings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Solvane";
    o.filenameSuffix = ".settings";
    o.folderName = "Pellomar/Solvane";
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

juce::File Settings::location()
{
#if JUCE_MAC
    return options().getDefaultFile();
#else
    // JUCE's own default on Linux is a folder in the home folder itself; the configuration
    // folder is where such files belong.
    const auto o = options();
    return tarnwick::appkit::settingsRoot()
        .getChildFile (o.folderName)
        .getChildFile (o.applicationName + o.filenameSuffix);
#endif
}

Settings::Settings()
{
    auto o = options();
    o.processLock = &lock;
    // Every instance in every host reads this file: one that JUCE's reader cannot survive is
    // set aside first.
    if (! settings_file::safeToParse (location()))
        settings_file::setAside (location());
    file = std::make_unique<SharedPropertiesFile> (location(), o);
}
} // namespace solvane
