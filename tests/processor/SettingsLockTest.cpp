// The product settings file while another process holds its inter-process lock (hung, or
// stopped): changes and saves do not wait for it, the values stay in memory, and they are
// written, with the other process's keys kept, once the lock is free again.
#include "processor/SharedPropertiesFile.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace solvane::tests
{
namespace
{
using solvane::SharedPropertiesFile;

// The file that JUCE's lock of that name locks.
juce::File lockFile (const juce::String& lockName)
{
    return juce::File (juce::File ("/var/tmp").isDirectory() ? "/var/tmp" : "/tmp").getChildFile (lockName);
}

// A child process that holds JUCE's lock of that name (a record lock on its file) until
// release() or, so that a test of a file that waits without a bound ends, 20 s.
class LockHolder
{
public:
    explicit LockHolder (const juce::String& lockName)
    {
        const auto path = lockFile (lockName).getFullPathName().toStdString();
        if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::close (toChild[1]);
            ::close (fromChild[0]);
            const int fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0644);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl (fd, F_SETLKW, &fl) != 0)
                ::_exit (1);
            const char locked = 'L';
            if (::write (fromChild[1], &locked, 1) != 1)
                ::_exit (1);
            struct pollfd waitFor = { toChild[0], POLLIN, 0 };
            ::poll (&waitFor, 1, 20000);
            ::_exit (0);
        }
        ::close (toChild[0]);
        ::close (fromChild[1]);
        char c = 0;
        holding = pid > 0 && ::read (fromChild[0], &c, 1) == 1 && c == 'L';
        ::close (fromChild[0]);
    }

    ~LockHolder() { release(); }

    bool holds() const { return holding; }

    // Whether the child still runs, and so still holds the lock.
    bool stillHolds() const
    {
        int status = 0;
        return holding && ! released && ::waitpid (pid, &status, WNOHANG) == 0;
    }

    void release()
    {
        if (pid <= 0 || released)
            return;
        released = true;
        ::close (toChild[1]);
        ::waitpid (pid, nullptr, 0);
    }

private:
    int toChild[2] = { -1, -1 }, fromChild[2] = { -1, -1 };
    pid_t pid = -1;
    bool holding = false, released = false;
};

juce::PropertiesFile::Options plainOptions()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

// The file as it is on disk.
juce::StringPairArray onDisk (const juce::File& file)
{
    auto o = plainOptions();
    o.doNotSave = true;
    return juce::PropertiesFile (file, o).getAllProperties();
}

// Stores keys the way another process would, behind the lock's back.
void storeAsAnotherProcess (const juce::File& file, std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::PropertiesFile other (file, plainOptions());
    for (const auto& [key, value] : values)
        other.setValue (key, value);
    ASSERT_TRUE (other.save());
}

struct SettingsLock : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile temp { ".settings" };
    const juce::String lockName = "SolvaneSettingsLockTest." + juce::String (::getpid());
    juce::InterProcessLock lock { lockName };

    ~SettingsLock() override { lockFile (lockName).deleteFile(); }

    juce::PropertiesFile::Options options()
    {
        auto o = plainOptions();
        o.processLock = &lock;
        return o;
    }
};
} // namespace

TEST_F (SettingsLock, ChangesWaitInMemoryAndAreWrittenOnceTheLockIsFree)
{
    storeAsAnotherProcess (temp.getFile(), { { "other", "1" } });
    SharedPropertiesFile file (temp.getFile(), options());

    LockHolder holder (lockName);
    ASSERT_TRUE (holder.holds());
    file.setValue ("zoom", 1.5);
    file.saveIfNeeded(); // as the update checker and the editor do after a change
    file.setValue ("inputOf Fake", "2");
    EXPECT_TRUE (holder.stillHolds()) << "the changes waited for the other process";
    EXPECT_DOUBLE_EQ (file.getDoubleValue ("zoom"), 1.5);
    EXPECT_FALSE (onDisk (temp.getFile()).containsKey ("zoom"));

    storeAsAnotherProcess (temp.getFile(), { { "other", "2" }, { "theirs", "x" } });
    holder.release();
    EXPECT_TRUE (pumpUntil ([&]
                            { return onDisk (temp.getFile()).containsKey ("zoom"); }));
    const auto disk = onDisk (temp.getFile());
    EXPECT_EQ (disk["zoom"], "1.5");
    EXPECT_EQ (disk["inputOf Fake"], "2");
    EXPECT_EQ (disk["other"], "2");
    EXPECT_EQ (disk["theirs"], "x");
}

TEST_F (SettingsLock, OpeningAndReadingAgainDoNotWaitForAHeldLock)
{
    storeAsAnotherProcess (temp.getFile(), { { "zoom", "1.5" }, { "inputOf Fake", "2" } });
    LockHolder holder (lockName);
    ASSERT_TRUE (holder.holds());
    SharedPropertiesFile file (temp.getFile(), options());
    EXPECT_TRUE (holder.stillHolds()) << "the first read waited for the other process";
    // Read without the lock: the file as it was, whole.
    EXPECT_EQ (file.getAllProperties().getDescription(), onDisk (temp.getFile()).getDescription());
    EXPECT_EQ (file.getValue ("zoom"), "1.5");

    storeAsAnotherProcess (temp.getFile(), { { "theirs", "x" } });
    EXPECT_FALSE (file.reloadShared());
    EXPECT_TRUE (holder.stillHolds()) << "reading again waited for the other process";
    EXPECT_FALSE (file.containsKey ("theirs")); // taken in once the lock is free
}

TEST_F (SettingsLock, AFileOpenedWhileTheLockWasHeldWorksOnceItIsFree)
{
    storeAsAnotherProcess (temp.getFile(), { { "zoom", "1.5" } });
    LockHolder holder (lockName);
    ASSERT_TRUE (holder.holds());
    SharedPropertiesFile file (temp.getFile(), options());
    file.setValue ("inputOf Fake", "2");
    file.saveIfNeeded(); // does not wait either
    ASSERT_TRUE (holder.stillHolds());

    // The other process lets go late, after the waits gave up, and stored a key meanwhile.
    storeAsAnotherProcess (temp.getFile(), { { "zoom", "1.5" }, { "theirs", "x" } });
    holder.release();
    EXPECT_TRUE (file.reloadShared());
    EXPECT_EQ (file.getValue ("theirs"), "x");
    EXPECT_EQ (file.getValue ("inputOf Fake"), "2"); // not yet written: kept
    file.setValue ("zoom", 1.25);
    EXPECT_TRUE (file.saveShared());
    const auto disk = onDisk (temp.getFile());
    EXPECT_EQ (disk["zoom"], "1.25");
    EXPECT_EQ (disk["inputOf Fake"], "2");
    EXPECT_EQ (disk["theirs"], "x");
}

TEST_F (SettingsLock, TheLastSaveDoesNotWaitForAHeldLock)
{
    auto file = std::make_unique<SharedPropertiesFile> (temp.getFile(), options());
    file->setValue ("zoom", 1.25); // the lock is free: marked for the delayed save
    LockHolder holder (lockName);
    ASSERT_TRUE (holder.holds());
    testing::internal::CaptureStderr();
    file.reset();
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE (holder.stillHolds()) << "the destructor waited for the other process";
    EXPECT_NE (said.find ("held by another process"), std::string::npos) << said;
}
} // namespace solvane::tests
