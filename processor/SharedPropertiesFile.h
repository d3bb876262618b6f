#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace solvane
{
// A properties file that several processes use at once. Reads and writes happen under the
// options' inter-process lock, and before writing, the keys that other processes stored since
// this one last read or wrote the file are taken in, so that an instance writes only the keys
// it changed itself and never puts back stale values over another instance's.
//
// The lock is waited for at most kLockWaitMs, and only this class takes it (JUCE's own reads
// and saves of the file would wait without a bound, so its base is given no lock): while
// another process holds it (hung, or stopped), changes stay in memory, a save asked for
// meanwhile does not wait, and the delayed save tries again every few seconds without waiting
// until the file is written.
//
// The first read, at construction, is made under the lock too; when the wait gives up, the
// file is read without it. That read is sound: every writer of the file (JUCE's save) writes a
// temporary file and renames it over, so a read sees one whole version, the one before or the
// one after a write running meanwhile; what others store later is taken in at the next change
// or write, as always. A plain save (JUCE's saveIfNeeded right after a change) writes, without
// the lock and so without waiting, what the change took in under it.
class SharedPropertiesFile : public juce::PropertiesFile
{
public:
    static constexpr int kLockWaitMs = 250;

    // `options.processLock` must be set and outlive the file.
    SharedPropertiesFile (const juce::File& file, const Options& options);
    ~SharedPropertiesFile() override;

    // Takes in the other instances' keys and writes the file; false when it could not lock or
    // write. The delayed save and the destructor go through here.
    bool saveShared();

    // Reads the file again: takes in the keys that other processes stored meanwhile and keeps
    // the changes made here and not yet written. False when it could not lock (the values in
    // memory are kept). In place of JUCE's reload, which would read past the checks of
    // the settings files and put back the file's values over unwritten changes.
    bool reloadShared();

protected:
    void propertyChanged() override;

private:
    class BoundedLock;
    SharedPropertiesFile (const juce::File& file, const Options& options, const BoundedLock& firstRead);

    void timerCallback() override;
    bool write (int lockWaitMs);
    bool refresh (int lockWaitMs);
    void holdBack();
    void noteOwnChanges();
    void takeInOthers();

    juce::InterProcessLock& processLock;
    Options readOnly;              // the same file, read without locking and never written
    juce::StringPairArray known;   // the file's content as last read or written by us
    juce::StringPairArray written; // our properties as they were after the last change handled
    juce::StringArray ownChanges;  // keys changed here and not yet written
    juce::StringArray refused;     // keys whose values the guard refused, said once
    bool heldBack = false;         // own changes kept in memory while another process held the lock
};
} // namespace solvane
