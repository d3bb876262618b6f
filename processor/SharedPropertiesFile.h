#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace solvane
{
// A properties file that several processes use at once. Reads and writes happen under the
// options' inter-process lock, and before writing, the keys that other processes stored since
// this one last read or wrote the file are taken in, so that an instance writes only the keys
// it changed itself and never puts back stale values over another instance's.
//
// The lock is waited for at most kLockWaitMs: while another process holds it (hung, or
// stopped), changes stay in memory, a save asked for meanwhile does not wait, and the delayed
// save tries again every few seconds without waiting until the file is written.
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

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    bool write (int lockWaitMs);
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
