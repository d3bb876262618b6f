#include "processor/SharedPropertiesFile.h"

#include "processor/SettingsFileGuard.h"

namespace solvane
{
SharedPropertiesFile::SharedPropertiesFile (const juce::File& f, const Options& o)
    : juce::PropertiesFile (f, o),
      processLock (*o.processLock),
      readOnly (o)
{
    readOnly.processLock = nullptr;
    readOnly.doNotSave = true;
    known = getAllProperties();
    written = known;
}

SharedPropertiesFile::~SharedPropertiesFile()
{
    if (needsToBeSaved())
        saveShared();
}

void SharedPropertiesFile::noteOwnChanges()
{
    const auto& mine = getAllProperties();
    for (const auto& key : mine.getAllKeys())
        if (! known.containsKey (key) || known[key] != mine[key])
            ownChanges.addIfNotAlreadyThere (key);
    for (const auto& key : known.getAllKeys())
        if (! mine.containsKey (key))
            ownChanges.addIfNotAlreadyThere (key);
}

// With the inter-process lock held: the file's current content, with our own unwritten changes
// laid over it, becomes our content.
void SharedPropertiesFile::takeInOthers()
{
    // Another process may have left anything there: nothing JUCE's reader cannot survive reaches it.
    if (! settings_file::safeToParse (getFile()))
        return;
    juce::PropertiesFile disk (getFile(), readOnly);
    if (! disk.isValidFile())
        return; // unreadable: keep what we have and let the write replace it

    auto& mine = getAllProperties();
    auto merged = disk.getAllProperties();
    for (const auto& key : ownChanges)
    {
        if (mine.containsKey (key))
            merged.set (key, mine[key]);
        else
            merged.remove (juce::StringRef (key));
    }
    known = disk.getAllProperties();
    mine = merged;
}

void SharedPropertiesFile::propertyChanged()
{
    const juce::ScopedLock sl (getLock());
    // Nothing waiting to be written: the last write (ours, perhaps through the plain save)
    // stored everything up to the change that called us.
    if (! needsToBeSaved())
    {
        known = written;
        ownChanges.clear();
    }
    noteOwnChanges();
    {
        juce::InterProcessLock::ScopedLockType pl (processLock);
        if (pl.isLocked())
            takeInOthers();
    }
    written = getAllProperties();
    juce::PropertiesFile::propertyChanged();
}

bool SharedPropertiesFile::saveShared()
{
    const juce::ScopedLock sl (getLock());
    juce::InterProcessLock::ScopedLockType pl (processLock);
    if (! pl.isLocked())
        return false;

    noteOwnChanges();
    takeInOthers();
    if (! save())
        return false;
    known = getAllProperties();
    written = known;
    ownChanges.clear();
    return true;
}

void SharedPropertiesFile::timerCallback()
{
    saveShared();
}
} // namespace solvane
