#include "processor/SharedPropertiesFile.h"

#include "processor/SettingsFileGuard.h"

#include <iostream>

namespace solvane
{
namespace
{
juce::PropertiesFile::Options withoutLock (juce::PropertiesFile::Options o)
{
    o.processLock = nullptr;
    return o;
}

juce::PropertiesFile::Options readOnlyOf (const juce::PropertiesFile::Options& o)
{
    auto r = withoutLock (o);
    r.doNotSave = true;
    return r;
}
} // namespace

// The inter-process lock, waited for at most the given time.
class SharedPropertiesFile::BoundedLock
{
public:
    BoundedLock (juce::InterProcessLock& l, int waitMs)
        : lock (l),
          held (l.enter (waitMs))
    {
    }
    ~BoundedLock()
    {
        if (held)
            lock.exit();
    }
    bool isLocked() const { return held; }

private:
    juce::InterProcessLock& lock;
    const bool held;

    JUCE_DECLARE_NON_COPYABLE (BoundedLock)
};

SharedPropertiesFile::SharedPropertiesFile (const juce::File& f, const Options& o)
    : SharedPropertiesFile (f, o, BoundedLock (*o.processLock, kLockWaitMs))
{
}

// `firstRead` is held, when it could be had, while the base class reads the file.
SharedPropertiesFile::SharedPropertiesFile (const juce::File& f, const Options& o, const BoundedLock&)
    : juce::PropertiesFile (f, withoutLock (o)),
      processLock (*o.processLock),
      readOnly (readOnlyOf (o))
{
    settings_file::dropRefusedValues (getAllProperties(), getFile(), &refused);
    known = getAllProperties();
    written = known;
}

SharedPropertiesFile::~SharedPropertiesFile()
{
    if ((needsToBeSaved() || heldBack) && ! saveShared() && heldBack)
        std::cerr << "Solvane: the settings file " << getFile().getFullPathName()
                  << " is held by another process; the last changes are not saved\n";
    // The plain save of the base class would write without the lock and without the others' keys.
    setNeedsToBeSaved (false);
}

// Another process holds the lock: the changes wait in memory, unmarked, so that a save asked
// for meanwhile does not wait for the lock; the delayed save's timer, which runs on until a
// write succeeds, tries again.
void SharedPropertiesFile::holdBack()
{
    heldBack = true;
    setNeedsToBeSaved (false);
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

    auto theirs = disk.getAllProperties();
    settings_file::dropRefusedValues (theirs, getFile(), &refused);
    auto& mine = getAllProperties();
    auto merged = theirs;
    for (const auto& key : ownChanges)
    {
        if (mine.containsKey (key))
            merged.set (key, mine[key]);
        else
            merged.remove (juce::StringRef (key));
    }
    known = theirs;
    mine = merged;
}

// Notes our own unwritten changes and, when the lock can be had in `lockWaitMs`, takes in the
// others' keys under it; whether it could.
bool SharedPropertiesFile::refresh (int lockWaitMs)
{
    // Nothing waiting to be written: the last write (ours, perhaps through the plain save)
    // stored everything up to now.
    if (! needsToBeSaved() && ! heldBack)
    {
        known = written;
        ownChanges.clear();
    }
    noteOwnChanges();
    bool locked = false;
    {
        const BoundedLock pl (processLock, lockWaitMs);
        locked = pl.isLocked();
        if (locked)
            takeInOthers();
    }
    written = getAllProperties();
    return locked;
}

void SharedPropertiesFile::propertyChanged()
{
    const juce::ScopedLock sl (getLock());
    // While the lock is known to be held, changes do not wait for it again.
    const bool locked = refresh (heldBack ? 0 : kLockWaitMs);
    juce::PropertiesFile::propertyChanged();
    if (locked)
        heldBack = false; // marked for saving again: the plain save writes everything
    else
        holdBack();
}

bool SharedPropertiesFile::reloadShared()
{
    const juce::ScopedLock sl (getLock());
    return refresh (heldBack ? 0 : kLockWaitMs);
}

bool SharedPropertiesFile::saveShared() { return write (kLockWaitMs); }

bool SharedPropertiesFile::write (int lockWaitMs)
{
    const juce::ScopedLock sl (getLock());
    const BoundedLock pl (processLock, lockWaitMs);
    if (! pl.isLocked())
    {
        holdBack();
        return false;
    }

    noteOwnChanges();
    takeInOthers();
    if (! save())
        return false;
    known = getAllProperties();
    written = known;
    ownChanges.clear();
    heldBack = false;
    return true;
}

void SharedPropertiesFile::timerCallback()
{
    write (heldBack ? 0 : kLockWaitMs);
}
} // namespace solvane
