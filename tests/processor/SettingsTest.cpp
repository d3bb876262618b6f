/*
 * Checks how settings survive being shared, first between instances inside one process and then
 * between processes. Instances share one Settings object through a reference-counted pointer, and
 * the file is written when the last pointer goes or after a delay. Separate processes are imitated
 * by two SharedPropertiesFile objects on one path, whose saves must merge their own changes into
 * what the disk holds by then. Scopes and resets are therefore part of the tests: they decide when
 * a write happens.
 */
#include "processor/Settings.h"
#include "processor/SolvaneProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
using solvane::Settings;
using solvane::SharedPropertiesFile;

// Spelled out here rather than taken from Settings, so that the location test compares two
// independent paths. The fixture deletes this folder with all its contents, so it has to stay
// below homeFolder().
juce::File settingsFolder()
{
    return juce::File (homeFolder()).getChildFile (".config/Pellomar/Solvane");
}

struct SettingsFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    SettingsFixture() { settingsFolder().deleteRecursively(); }
    // A test's own objects are destroyed before the fixture, so a file they write on their way out
    // is still removed here.
    ~SettingsFixture() override { settingsFolder().deleteRecursively(); }
};

TEST_F (SettingsFixture, TheFileLiesInTheUsersConfigurationFolder)
{
    EXPECT_EQ (Settings::location(), settingsFolder().getChildFile ("Solvane.settings"));
}

TEST_F (SettingsFixture, InstancesInOneProcessShareOneFileAndTheLastOneWritesIt)
{
    {
        juce::SharedResourcePointer<Settings> first;
        EXPECT_FALSE (settingsFolder().exists()); // a missing folder is no error
        EXPECT_TRUE (first->file->isValidFile());
        {
            juce::SharedResourcePointer<Settings> second;
            EXPECT_EQ (first->file.get(), second->file.get());
            // Set through the second pointer and read through the first after the second has gone:
            // the value lives in the shared object, and losing one of two references must not end
            // it.
            second->file->setValue ("zoom", 1.25);
        }
        EXPECT_DOUBLE_EQ (first->file->getDoubleValue ("zoom"), 1.25);
        EXPECT_FALSE (Settings::location().existsAsFile()); // not yet: the save waits 3 s
    }
    ASSERT_TRUE (Settings::location().existsAsFile());
    auto xml = juce::parseXML (Settings::location());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    // The count fell to zero at the end of the block above, so this builds a new Settings object
    // and the value can only have come from disk.
    juce::SharedResourcePointer<Settings> again;
    EXPECT_DOUBLE_EQ (again->file->getDoubleValue ("zoom"), 1.25);
}

TEST_F (SettingsFixture, AFileJucesReaderCannotSurviveIsSetAside)
{
    std::string deep = "<?xml version=\"1.0\"?><PROPERTIES>";
    for (int i = 0; i < 100000; ++i)
        deep += "<VALUE>";
    // setAside tells whether opening must move the file to the backup name. The last two cases
    // guard against the check being too strict, as a file JUCE can read has to stay where it is.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool setAside;
    };
    // The first three stand for unbounded depth, an entity that refers to itself, and a three-byte
    // character whose last byte lies beyond the end of the file.
    const std::vector<Case> cases {
        { "nested 100,000 deep", deep, true },
        { "a DTD", "<!DOCTYPE p [<!ENTITY x \"&x;\">]><PROPERTIES><VALUE name=\"zoom\" val=\"&x;\"/></PROPERTIES>", true },
        { "truncated UTF-8", "<PROPERTIES><VALUE name=\"zoom\" val=\"\xe2\x82", true },
        { "harmless garbage (JUCE reads it as empty)", "not xml at all", false },
        { "a settings file", "<PROPERTIES><VALUE name=\"zoom\" val=\"1.5\"/></PROPERTIES>", false },
    };
    const auto backup = settingsFolder().getChildFile ("Solvane.settings.unreadable");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Also removes the backup left by the case before, which would otherwise make the cases
        // that expect none fail.
        settingsFolder().deleteRecursively();
        ASSERT_TRUE (settingsFolder().createDirectory());
        ASSERT_TRUE (Settings::location().replaceWithData (c.bytes.data(), c.bytes.size()));
        {
            juce::SharedResourcePointer<Settings> settings;
            EXPECT_EQ (backup.existsAsFile(), c.setAside);
            if (c.setAside)
            {
                EXPECT_TRUE (settings->file->getAllProperties().getAllKeys().isEmpty());
                // Setting aside must not lose anything: the backup has to match the original byte
                // for byte, while the settings in use start empty.
                juce::MemoryBlock kept;
                ASSERT_TRUE (backup.loadFileAsData (kept));
                EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
            }
        }
    }
}

TEST_F (SettingsFixture, ANewInstanceTakesInOtherProcessesKeysAndKeepsUnwrittenChanges)
{
    SolvaneProcessor first;
    first.settings->file->setValue ("zoom", "1.25"); // waits for the delayed save
    {
        // Another process stores later; then this one makes an instance, whose update checker
        // reads the file again.
        juce::PropertiesFile other (Settings::location(), Settings::options());
        other.setValue ("zoom", "2");
        other.setValue ("inputOf Other/0", "x");
        ASSERT_TRUE (other.save());
    }
    // At this point zoom is 2 on disk and 1.25 in memory, unsaved. Reading again must let the
    // unsaved change win and still take in the key that this process has never seen.
    SolvaneProcessor second;
    EXPECT_EQ (first.settings->file->getValue ("zoom"), "1.25");
    EXPECT_EQ (first.settings->file->getValue ("inputOf Other/0"), "x");
}

// Two processes each hold the file; they run one after the other here, under separate locks.
struct TwoInstances : SettingsFixture
{
    juce::File path = juce::File (homeFolder()).getChildFile ("shared/Two.settings");
    // Different names make these independent locks, so they do not keep the two files apart; the
    // tests must call them in turn. As fixture members they outlive the files that hold pointers
    // to them.
    juce::InterProcessLock lockA { "solvane-test-a" }, lockB { "solvane-test-b" };

    std::unique_ptr<SharedPropertiesFile> open (juce::InterProcessLock& lock)
    {
        auto o = Settings::options();
        o.processLock = &lock;
        return std::make_unique<SharedPropertiesFile> (path, o);
    }
    // A new reader each time, so no value cached by a or b is seen, and doNotSave keeps it from
    // writing. A missing key reads as an empty string, which is how the removal is checked below.
    juce::String onDisk (const juce::String& key)
    {
        juce::PropertiesFile::Options o = Settings::options();
        o.doNotSave = true;
        return juce::PropertiesFile (path, o).getValue (key);
    }
    ~TwoInstances() override { path.getParentDirectory().deleteRecursively(); }
};

// Both ways of saving have to merge by changed key. When b saves, it still holds zoom 1.0 from its
// opening while the disk has 1.5; only its added key and its removal may reach the file.
TEST_F (TwoInstances, NeitherOverwritesTheOthersKeys)
{
    struct Case
    {
        const char* how;
        std::function<void (SharedPropertiesFile&)> save;
    };
    const std::vector<Case> cases {
        { "plain save right after the change", [] (SharedPropertiesFile& f)
          { f.saveIfNeeded(); } },
        { "shared save", [] (SharedPropertiesFile& f)
          { f.saveShared(); } },
    };
    for (const auto& c : cases)
    {
        path.deleteFile();
        auto a = open (lockA);
        a->setValue ("zoom", "1.0");
        a->setValue ("updateAutoCheck", "1");
        c.save (*a);
        auto b = open (lockB); // both now hold zoom 1.0

        a->setValue ("zoom", "1.5");
        c.save (*a);
        b->setValue ("inputOf Dummy/0", "both");
        b->removeValue ("updateAutoCheck");
        c.save (*b);
        // Now a is the stale one: it still remembers updateAutoCheck, which b removed, and this
        // save must not bring it back.
        a->setValue ("updateLastCheckEpoch", "12345");
        c.save (*a);

        EXPECT_EQ (onDisk ("zoom"), "1.5") << c.how;             // b's stale copy did not win
        EXPECT_EQ (onDisk ("inputOf Dummy/0"), "both") << c.how; // a kept b's key
        EXPECT_EQ (onDisk ("updateLastCheckEpoch"), "12345") << c.how;
        EXPECT_EQ (onDisk ("updateAutoCheck"), "") << c.how; // b's removal stands
        EXPECT_EQ (b->getValue ("zoom"), "1.5") << c.how;
        // Destruction is a last chance to save, so the disk is checked once more for old values
        // written back.
        a.reset();
        b.reset();
        EXPECT_EQ (onDisk ("zoom"), "1.5") << c.how;
        EXPECT_EQ (onDisk ("inputOf Dummy/0"), "both") << c.how;
    }
}

TEST_F (TwoInstances, TheDelayedSaveTakesInTheOthersKeys)
{
    // Both open before anything is stored, so b can learn of zoom only by reading the file during
    // its own delayed save.
    auto a = open (lockA);
    auto b = open (lockB);
    a->setValue ("zoom", "1.5");
    a->saveIfNeeded();
    b->setValue ("inputOf Dummy/0", "both");
    EXPECT_TRUE (b->needsToBeSaved());
    // The save runs from a timer, so the message loop has to turn for longer than the delay.
    pump (3400); // the file's own 3 s delay
    EXPECT_FALSE (b->needsToBeSaved());
    EXPECT_EQ (onDisk ("zoom"), "1.5");
    EXPECT_EQ (onDisk ("inputOf Dummy/0"), "both");
}

TEST_F (TwoInstances, TheLastWriteOfTheSameKeyWins)
{
    auto a = open (lockA);
    auto b = open (lockB);
    a->setValue ("zoom", "1.1");
    b->setValue ("zoom", "1.2");
    // The order of the resets decides the result, not the order of the changes: b writes last, so
    // 1.2 stays.
    a.reset(); // writes at destruction
    b.reset();
    EXPECT_EQ (onDisk ("zoom"), "1.2");
}

TEST_F (TwoInstances, AnUnreadableFileIsReplacedRatherThanMergedInto)
{
    path.getParentDirectory().createDirectory();
    // Opened before the text is written, so the unreadable content is first met by the save. The
    // folder is made beforehand because the text needs somewhere to go.
    auto a = open (lockA);
    path.replaceWithText ("not a properties file");
    a->setValue ("zoom", "2");
    EXPECT_TRUE (a->saveShared());
    EXPECT_EQ (onDisk ("zoom"), "2");
}
} // namespace
} // namespace solvane::tests
