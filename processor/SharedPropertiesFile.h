#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace solvane
{
// A properties file that several processes use at once. Reads and writes happen under the
// options' inter-process lock, and before writing, the keys that other processes stored since
// this one last read or wrote the file are taken in, so that an instance writes only the keys
// it changed itself and never puts back stale values over another instance's.
class SharedPropertiesFile : public juce::PropertiesFile
{
public:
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
    void noteOwnChanges();
    void takeInOthers();

    juce::InterProcessLock& processLock;
    Options readOnly;              // the same file, read without locking and never written
    juce::StringPairArray known;   // the file's content as last read or written by us
    juce::StringPairArray written; // our properties as they were after the last change handled
    juce::StringArray ownChanges;  // keys changed here and not yet written
};
} // namespace solvane
