#include "processor/SettingsFileGuard.h"

#include <iostream>

namespace solvane::settings_file
{
namespace
{
// The file's bytes when it is within the bound and passes the guard.
bool readChecked (const juce::File& file, juce::MemoryBlock& data)
{
    if (file.getSize() > kMaxBytes)
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    // The file may grow after the size check: one byte past the bound at most.
    in.readIntoMemoryBlock (data, (ssize_t) kMaxBytes + 1);
    return (juce::int64) data.getSize() <= kMaxBytes && ! in.getStatus().failed()
           && guard::checkXml (static_cast<const char*> (data.getData()), data.getSize(), (size_t) kMaxBytes)
                  == guard::Verdict::kOk;
}
} // namespace

bool safeToParse (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0)
        return true;
    juce::MemoryBlock data;
    return readChecked (file, data);
}

bool readable (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! readChecked (file, data))
        return false;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}

bool setAside (const juce::File& file)
{
    auto backup = file.getSiblingFile (file.getFileName() + ".unreadable");
    if (backup.exists())
        backup = backup.getNonexistentSibling (false);

    if (! file.moveFileTo (backup))
    {
        std::cerr << "Solvane: the settings file " << file.getFullPathName()
                  << " is unreadable and could not be set aside; it will be replaced when settings are saved\n";
        return false;
    }
    std::cerr << "Solvane: the settings file " << file.getFullPathName() << " was unreadable; it is kept as "
              << backup.getFullPathName() << " and fresh settings are used\n";
    return true;
}
} // namespace solvane::settings_file
