// The GL guard's decisions from GL.settings, its refusals of renderers and its watchdog, driven
// by a clock of the test's own.
#include "sky/GlGuard.h"
#include "sky/GlContext.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{

// Each test gets a folder of its own, and the guard and the test meet there through two files,
// GL.settings and GL.log. The helpers open those files afresh on each call, so an expectation
// checks what reached the disk and not what a guard holds in memory.
struct GuardFixture : ::testing::Test
{
    juce::TemporaryFile tmp;
    // Initialised from tmp, so it must stay declared after it. TemporaryFile merely picks an
    // unused name; the constructor makes a directory of it.
    juce::File dir = tmp.getFile();

    GuardFixture() { dir.createDirectory(); }
    // The folder has files in it by now, which a plain delete of a directory would not remove. A
    // guard held by a derived fixture is destroyed before this runs, so it can still write to the
    // folder on its way out.
    ~GuardFixture() override { dir.deleteRecursively(); }

    // The version given here, 0.1.4, is the "own" version that the tables below compare stored
    // versions with. The deadline is the one value a test may vary.
    GlGuard::Options options (int deadlineMs = 3000) const
    {
        return { "Pellomar", "Solvane", "0.1.4", dir, 3, deadlineMs };
    }

    // Writes GL.settings with the given keys.
    void store (std::initializer_list<std::pair<const char*, juce::String>> values) const
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        // Opening the file loads what is already there, so keys that are not given keep their old
        // values. A test that needs a clean start deletes GL.settings first.
        juce::PropertiesFile file (dir.getChildFile ("GL.settings"), o);
        for (const auto& [key, value] : values)
            file.setValue (key, value);
        file.save();
    }

    // Gives an empty string for a missing key as well as for an empty value, so comparing with ""
    // means "absent or cleared". The storage format must match the one in store().
    juce::String stored (const char* key) const
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile file (dir.getChildFile ("GL.settings"), o);
        return file.getValue (key);
    }

    // A missing log reads as an empty string, which is how a test checks that nothing was logged.
    juce::String log() const { return dir.getChildFile ("GL.log").loadFileAsString(); }
};

// The id of a process that has just ended.
int deadPid()
{
    const pid_t child = fork();
    // _exit skips the exit handlers and stdio buffers copied from the test program, which exit()
    // would run and flush a second time.
    if (child == 0)
        _exit (0);
    int status = 0;
    // Until it is waited for, an ended child stays a zombie and its id still exists. Reaping it
    // makes the id one of no running process.
    waitpid (child, &status, 0);
    return static_cast<int> (child);
}

// The match ignores case and looks inside the name. "llvm pipe" with a blank is no match, and an
// empty name does not count as software, which the last row of RendererRefusals relies on.
TEST (GlGuardNames, SoftwareRenderers)
{
    const struct
    {
        const char* name;
        bool software;
    } cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "Mesa LLVMPIPE renderer", true },
        { "softpipe", true },
        { "Google SwiftShader", true },
        { "apple software renderer", true },
        { "GDI Generic", true },
        { "Microsoft Basic Render Driver", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
        { "llvm pipe", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSoftwareRenderer (c.name), c.software) << c.name;
}

TEST (GlGuardNames, OneLine)
{
    // Lines with nothing but blanks are dropped and the rest joined with " / ". Just the ends of
    // the whole text are trimmed: "b  " keeps its two blanks, so three stand before the next
    // slash.
    EXPECT_EQ (oneLine ("  a\n\n  \nb  \r\nc "), "a / b   / c");
    EXPECT_EQ (oneLine ("plain"), "plain");
    EXPECT_EQ (oneLine (" \n "), "");
}

// Case and surrounding white space are ignored, but the rest must be the whole word: "lively" and
// "o ff" fall to automatic, as an unknown or empty value does.
TEST_F (GuardFixture, StoredModes)
{
    const struct
    {
        const char* value;
        GlMode mode;
    } cases[] = {
        { "live", GlMode::live },
        { " \tLIVE \n", GlMode::live },
        { "off", GlMode::off },
        { "Off\r", GlMode::off },
        { "auto", GlMode::automatic },
        { "lively", GlMode::automatic },
        { "", GlMode::automatic },
        { "o ff", GlMode::automatic },
    };
    for (const auto& c : cases)
    {
        store ({ { "mode", c.value } });
        GlGuard guard (options());
        EXPECT_EQ (guard.storedMode(), c.mode) << '"' << c.value << '"';
    }
    dir.getChildFile ("GL.settings").deleteFile();
    GlGuard guard (options());
    EXPECT_EQ (guard.storedMode(), GlMode::automatic);
    // The guard is still alive when the file is read, so setMode has to write through at once.
    // Automatic is stored as "auto".
    guard.setMode (GlMode::off);
    EXPECT_EQ (stored ("mode"), "off");
    guard.setMode (GlMode::automatic);
    EXPECT_EQ (stored ("mode"), "auto");
}

// A fall-back stored by the same version blocks GL in automatic mode. Live overrides it without
// clearing it, and off refuses without touching it, even one from another version. In automatic
// mode a different version clears it and logs the retry; the suffix in "0.1.4-beta" is enough to
// differ.
TEST_F (GuardFixture, MayUseGlDecisions)
{
    const struct
    {
        const char* mode;
        const char* fallbackVersion; // "" : no fall-back stored
        bool allowed;
        bool fallbackKept;
        const char* logged;
    } cases[] = {
        { "", "", true, false, "" },
        { "auto", "0.1.4", false, true, "" },
        { "live", "0.1.4", true, true, "" },
        { "off", "", false, false, "" },
        { "off", "0.1.3", false, true, "" },
        { "auto", "0.1.3", true, false, "a new version (0.1.4, was 0.1.3): GL is tried again" },
        { "", "0.1.4-beta", true, false, "a new version (0.1.4, was 0.1.4-beta): GL is tried again" },
    };
    for (const auto& c : cases)
    {
        dir.getChildFile ("GL.log").deleteFile();
        dir.getChildFile ("GL.settings").deleteFile();
        if (*c.fallbackVersion != 0)
            store ({ { "mode", c.mode }, { "fallback", "a software renderer: llvmpipe" }, { "fallbackVersion", c.fallbackVersion }, { "fallbackRenderer", "llvmpipe" } });
        else
            store ({ { "mode", c.mode } });
        GlGuard guard (options());
        EXPECT_EQ (guard.mayUseGl(), c.allowed) << c.mode << " " << c.fallbackVersion;
        EXPECT_EQ (stored ("fallback").isNotEmpty(), c.fallbackKept) << c.mode << " " << c.fallbackVersion;
        if (*c.logged != 0)
        {
            // The line names the renderer of the old fall-back, although its key is empty
            // afterwards.
            EXPECT_TRUE (log().contains (juce::String ("  Solvane 0.1.4  llvmpipe  ") + c.logged)) << log();
            EXPECT_EQ (stored ("fallbackVersion"), "");
            EXPECT_EQ (stored ("fallbackRenderer"), "");
        }
        else
        {
            EXPECT_EQ (log(), "");
        }
    }
}

// A trial record names the process that began a start with GL. If that process is gone, the start
// counts as unfinished: it is logged and the record cleared. It then blocks GL like a fall-back of
// the stored version, so 0.1.4 refuses while 0.1.2 is logged and tried again in the same call. A
// record of a running process is left alone.
TEST_F (GuardFixture, StaleStartRecords)
{
    const int self = static_cast<int> (getpid());
    const int dead = deadPid();
    const struct
    {
        int pid;
        const char* version;
        bool stale;
        bool allowed; // in mode automatic afterwards
    } cases[] = {
        { dead, "0.1.4", true, false },      // a crash of this version blocks GL
        { dead, "", true, false },           // no version stored: the own one
        { dead, "0.1.2", true, true },       // of an older version: tried again at once
        { self, "0.1.4", false, true },      // this process's own record
        { getppid(), "0.1.4", false, true }, // a process that still runs
    };
    for (const auto& c : cases)
    {
        dir.getChildFile ("GL.log").deleteFile();
        store ({ { "trialPid", juce::String (c.pid) }, { "trialTime", "2026-12-21T10:00:00.000+01:00" }, { "trialVersion", c.version }, { "trialRenderer", "Radeon" }, { "fallback", "" } });
        GlGuard guard (options());
        EXPECT_EQ (guard.mayUseGl(), c.allowed) << c.pid << " " << c.version;
        const auto expected = "the last start with GL did not finish (process " + juce::String (c.pid)
                              + ", 2026-12-21T10:00:00.000+01:00)";
        EXPECT_EQ (log().contains (expected), c.stale) << log();
        EXPECT_EQ (stored ("trialPid").isEmpty(), c.stale);
        if (c.stale)
        {
            EXPECT_TRUE (log().contains ("  Radeon  ")) << log();
        }
        dir.getChildFile ("GL.settings").deleteFile();
    }
}

// A name in TARNWICK_GL_RENDERER replaces the driver's before the check, so it can turn a refusal
// into an acceptance or the reverse; an empty one counts as unset. Live mode accepts a software
// renderer, and a driver that gives no name is accepted.
TEST_F (GuardFixture, RendererRefusals)
{
    const struct
    {
        const char* driver;
        const char* environment; // TARNWICK_GL_RENDERER, nullptr: unset
        bool live;
        bool accepted;
        const char* renderer;
    } cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, false, false, "llvmpipe (LLVM 15.0.6, 256 bits)" },
        { "llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, true, true, "llvmpipe (LLVM 15.0.6, 256 bits)" },
        { "llvmpipe (LLVM 15.0.6, 256 bits)", "Test GPU 9000", false, true, "Test GPU 9000" },
        { "llvmpipe (LLVM 15.0.6, 256 bits)", "", false, false, "llvmpipe (LLVM 15.0.6, 256 bits)" },
        { "AMD Radeon Pro 560", "SwiftShader", false, false, "SwiftShader" },
        { "", nullptr, false, true, "" },
    };
    GlContext context;
    juce::Component target;
    for (const auto& c : cases)
    {
        // Declared outside the branch so that the variable is still set when contextCreated runs.
        // The other branch clears a value inherited from the shell.
        std::unique_ptr<ScopedEnvironment> env;
        if (c.environment != nullptr)
            env = std::make_unique<ScopedEnvironment> ("TARNWICK_GL_RENDERER", c.environment);
        else
            unsetenv ("TARNWICK_GL_RENDERER");
        store ({ { "mode", c.live ? "live" : "auto" } });
        GlGuard guard (options());
        guard.watch (context, target);
        EXPECT_EQ (guard.contextCreated (c.driver), c.accepted) << c.driver;
        EXPECT_EQ (guard.rendererNow(), c.renderer);
        EXPECT_EQ (guard.reasonNow(), c.accepted ? juce::String() : "a software renderer: " + juce::String (c.renderer));
        guard.unwatch();
    }
}

// A guard watching a component that is not on screen, visible when the test says so.
struct Watched : GuardFixture
{
    double ms = 1000.0;
    bool seen = true;
    GlContext context;
    juce::Component target;
    // Declared after context and target, so it is destroyed before the two objects it watches.
    std::unique_ptr<GlGuard> guard;
    juce::StringArray fallBacks;

    void start (int deadlineMs = 3000)
    {
        guard = std::make_unique<GlGuard> (options (deadlineMs));
        // The clock and the visibility are replaced before watch(), so that the watched time runs
        // on the test's values from its start. ms is not set back between starts; deadlines count
        // from the attach.
        guard->clock = [this]
        { return ms; };
        guard->isVisible = [this]
        { return seen; };
        guard->fallBackHandler = [this] (const juce::String& r, bool stuck)
        { fallBacks.add (r + (stuck ? " [stuck]" : "")); };
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE (guard->mayUseGl());
        guard->watch (context, target);
    }

    void ticks (int n, double stepMs = 100.0)
    {
        for (int i = 0; i < n; ++i)
        {
            // Time moves before the tick, so n ticks have seen n steps: 30 ticks of 100 ms reach
            // exactly 3000 ms.
            ms += stepMs;
            guard->tick();
        }
    }
};

// The deadline itself counts as missed: after 29 ticks (2900 ms) nothing is reported, and the
// 30th, at 3000 ms, falls back. With 2500 ms it is the 25th.
TEST_F (Watched, NoFrameDeadline)
{
    const struct
    {
        int deadlineMs;
        int ticksBefore; // ticks of 100 ms that pass quietly
        const char* reason;
    } cases[] = {
        { 3000, 29, "no frame 3.0 s after the attach" },
        { 2500, 24, "no frame 2.5 s after the attach" },
    };
    for (const auto& c : cases)
    {
        fallBacks.clear();
        start (c.deadlineMs);
        ticks (c.ticksBefore);
        EXPECT_TRUE (fallBacks.isEmpty());
        ticks (1);
        ASSERT_EQ (fallBacks.size(), 1);
        EXPECT_EQ (fallBacks[0], c.reason);
        EXPECT_EQ (stored ("fallback"), c.reason);
        EXPECT_EQ (stored ("fallbackVersion"), "0.1.4");
        EXPECT_EQ (stored ("trialPid"), "");
        // Five more seconds bring no second report.
        ticks (50);
        EXPECT_EQ (fallBacks.size(), 1);
        guard.reset();
        // The stored fall-back is of this same version, so it would make mayUseGl() refuse in the
        // next row's start().
        dir.getChildFile ("GL.settings").deleteFile();
    }
}

// Ten seconds hidden and ten seconds of 500 ms gaps add nothing to the wait. The full 3.0 s still
// have to pass in visible, regular ticks: 29 are quiet, the 30th reports.
TEST_F (Watched, TimeThatDoesNotCount)
{
    start();
    seen = false;
    ticks (100); // hidden
    seen = true;
    ticks (20, 500.0); // a stalled message thread: gaps over 400 ms
    ticks (29);
    EXPECT_TRUE (fallBacks.isEmpty());
    ticks (1);
    EXPECT_EQ (fallBacks, juce::StringArray ("no frame 3.0 s after the attach"));
}

// Watching opens the trial record, a tick adds the renderer to it, and enough frames close it and
// store the renderer as healthy. A crash in between would leave the record for the next start to
// find.
TEST_F (Watched, HealthyStartCloses)
{
    store ({ { "healthyRenderer", "Old GPU" } });
    start();
    EXPECT_EQ (stored ("trialPid"), juce::String (getpid()));
    EXPECT_EQ (stored ("trialVersion"), "0.1.4");
    ASSERT_TRUE (guard->contextCreated ("New GPU"));
    ticks (1);
    EXPECT_EQ (stored ("trialRenderer"), "New GPU");
    guard->live()->frames = 3;
    ticks (1);
    EXPECT_TRUE (guard->healthyNow());
    EXPECT_EQ (stored ("trialPid"), "");
    EXPECT_EQ (stored ("trialRenderer"), "");
    EXPECT_EQ (stored ("healthyRenderer"), "New GPU");
    EXPECT_EQ (stored ("healthyVersion"), "0.1.4");
    EXPECT_TRUE (log().contains ("  New GPU  a new renderer, healthy (was Old GPU)")) << log();
    // A later refusal still falls back.
    ticks (100);
    // Ten seconds without a new frame: the deadline no longer applies after a healthy start.
    EXPECT_TRUE (fallBacks.isEmpty());
    guard->fail ("its shader did not build");
    // Both reasons arrive before the next tick; the first is kept.
    guard->fail ("a second reason");
    ticks (1);
    EXPECT_EQ (fallBacks, juce::StringArray ("its shader did not build"));
    EXPECT_EQ (stored ("fallbackRenderer"), "New GPU");
}

// With the GL thread inside a callback, a refusal is held back for 9 ticks and handed over at the
// 10th, one second on, as stuck. A missed deadline gets no such extra second. The handler receives
// the bare reason and a flag, while the settings and the log carry the longer text.
TEST_F (Watched, ReasonsWhileTheGlThreadIsInside)
{
    const struct
    {
        bool deadline; // else a refusal
        int quietTicks;
        const char* handed;
        const char* recorded;
    } cases[] = {
        { false, 9, "the GL context failed: x [stuck]", "the GL context failed: x (the GL thread did not come back)" },
        { true, 29, "no frame 3.0 s after the attach [stuck]",
          "no frame 3.0 s after the attach (the GL thread did not come back)" },
    };
    for (const auto& c : cases)
    {
        fallBacks.clear();
        start();
        guard->live()->inCallback = 1;
        if (! c.deadline)
            guard->fail ("the GL context failed: x");
        ticks (c.quietTicks);
        EXPECT_TRUE (fallBacks.isEmpty());
        ticks (1);
        EXPECT_EQ (fallBacks, juce::StringArray (c.handed));
        EXPECT_EQ (stored ("fallback"), c.recorded);
        EXPECT_TRUE (log().contains (c.recorded));
        guard->live()->inCallback = 0;
        guard.reset();
        dir.getChildFile ("GL.settings").deleteFile();
    }
}

// The callback returns after 5 ticks, within that second, so the next tick hands the reason over
// without the stuck flag. A blank reason is replaced by a fixed text.
TEST_F (Watched, ReasonWaitsForTheCallback)
{
    start();
    guard->live()->inCallback = 1;
    guard->fail ("   ");
    ticks (5);
    EXPECT_TRUE (fallBacks.isEmpty());
    guard->live()->inCallback = 0;
    ticks (1);
    EXPECT_EQ (fallBacks, juce::StringArray ("a refusal without a reason"));
}

// Both guards are in one process and one folder, so they share one trial record. It must outlast
// the first guard and go with the last; clearing it earlier would hide a crash of the start that
// is still open.
TEST_F (GuardFixture, TwoGuardsShareTheRecord)
{
    GlContext c1, c2;
    juce::Component t1, t2;
    auto first = std::make_unique<GlGuard> (options());
    auto second = std::make_unique<GlGuard> (options());
    first->watch (c1, t1);
    second->watch (c2, t2);
    first.reset();
    EXPECT_EQ (stored ("trialPid"), juce::String (getpid()));
    second.reset();
    EXPECT_EQ (stored ("trialPid"), "");
    EXPECT_TRUE (GlGuard::openTrials().empty());
}

TEST_F (GuardFixture, TryAgainAndLogLines)
{
    store ({ { "fallback", "a software renderer: softpipe" }, { "fallbackVersion", "0.1.4" }, { "fallbackRenderer", "soft\npipe" } });
    GlGuard guard (options());
    EXPECT_FALSE (guard.mayUseGl());
    guard.tryAgain();
    EXPECT_TRUE (guard.mayUseGl());
    // The refusal above logs nothing, so the whole log is the one line from tryAgain(), and its
    // text can be compared exactly.
    const auto line = log();
    // time, two blanks, product, version, two blanks, renderer, two blanks, reason
    const auto rest = line.fromFirstOccurrenceOf ("  ", false, false);
    EXPECT_EQ (rest, "Solvane 0.1.4  soft / pipe  tried again by hand\n");
    // fromISO8601 gives time zero for text it cannot parse, so a value above zero shows that the
    // stamp is well formed.
    EXPECT_TRUE (juce::Time::fromISO8601 (line.upToFirstOccurrenceOf ("  ", false, false)).toMilliseconds() > 0);
    // The version passed in stands in place of the guard's own, and an empty renderer is written
    // as unknown. Line breaks are folded so that an entry stays on one line.
    guard.appendLog ("line\none", "", "0.2.0");
    EXPECT_TRUE (log().endsWith ("  Solvane 0.2.0  (renderer unknown)  line / one\n")) << log();
}

// A folder in the options wins over TARNWICK_GL_DIR, which wins over the user's data folder. A
// relative path in the variable is ignored, as it would depend on the working directory.
TEST_F (GuardFixture, Folders)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const struct
    {
        const char* environment;
        bool optionFolder;
        juce::File expected;
    } cases[] = {
        { "/tmp/gl-dir-test", false, juce::File ("/tmp/gl-dir-test") },
        { "relative/dir", false, home.getChildFile ("Pellomar/Solvane") },
        { "/tmp/gl-dir-test", true, dir },
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment env ("TARNWICK_GL_DIR", c.environment);
        auto o = options();
        if (! c.optionFolder)
            o.folder = juce::File();
        GlGuard guard (o);
        EXPECT_EQ (guard.folder(), c.expected) << c.environment;
    }
    // This path lies outside the fixture's folder, so its destructor would not remove it.
    juce::File ("/tmp/gl-dir-test").deleteRecursively();
}
} // namespace
} // namespace solvane::tests
