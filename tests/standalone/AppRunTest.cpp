// Runs the real standalone program against the running JACK server (jackd with the dummy
// driver in tests and CI), once without a display and once in a window under Xvfb: it must
// process audio, save the plug-in state on SIGTERM, and restore that state on the next start.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace solvane::tests
{
namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct ProcStat
{
    std::string name;
    pid_t parent = 0;
};

ProcStat readStat (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    std::getline (stat, line);
    const auto open = line.find ('('), close = line.rfind (')');
    ProcStat result;
    if (open == std::string::npos || close == std::string::npos)
        return result;
    result.name = line.substr (open + 1, close - open - 1);
    char state = 0;
    int parent = 0;
    if (sscanf (line.c_str() + close + 1, " %c %d", &state, &parent) == 2)
        result.parent = parent;
    return result;
}

// The program's process: `launcher` itself, or its descendant of that name (under xvfb-run).
pid_t findProgramProcess (pid_t launcher, const std::string& name)
{
    if (readStat (launcher).name == name)
        return launcher;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto pid = (pid_t) entry.getFileName().getIntValue();
        if (pid <= 1 || readStat (pid).name != name)
            continue;
        for (pid_t p = readStat (pid).parent, depth = 0; p > 1 && depth < 8; p = readStat (p).parent, ++depth)
            if (p == launcher)
                return pid;
    }
    return -1;
}

// Our own JACK client: feeds a tone into the program's inputs and measures its output.
class JackListener
{
public:
    JackListener()
    {
        jack_status_t status {};
        client = jack_client_open ("solvane-app-test", JackNoStartServer, &status);
        if (client == nullptr)
            return;
        feed = jack_port_register (client, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        listen = jack_port_register (client, "listen", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, &JackListener::process, this);
        if (feed == nullptr || listen == nullptr || jack_activate (client) != 0)
        {
            jack_client_close (client);
            client = nullptr;
        }
    }

    ~JackListener()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool ok() const { return client != nullptr; }

    // The names of the clients that have an "out_1" port now.
    std::set<std::string> programClients()
    {
        std::set<std::string> names;
        if (const char** ports = jack_get_ports (client, ":out_1$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
            {
                const std::string name (ports[i]);
                names.insert (name.substr (0, name.find (':')));
            }
            jack_free (ports);
        }
        return names;
    }

    // The client that appears beside those `before`; empty after the time-out or when two
    // appear at once (the test runs hold a lock so that they never start together).
    std::string waitForNewClient (const std::set<std::string>& before, std::chrono::seconds timeout)
    {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until)
        {
            std::vector<std::string> fresh;
            for (const auto& name : programClients())
                if (before.count (name) == 0)
                    fresh.push_back (name);
            if (fresh.size() == 1)
                return fresh.front();
            if (fresh.size() > 1)
                return {};
            std::this_thread::sleep_for (100ms);
        }
        return {};
    }

    bool connectTo (const std::string& program)
    {
        const std::string me = jack_get_client_name (client);
        return jack_connect (client, (me + ":feed").c_str(), (program + ":in_1").c_str()) == 0
               && jack_connect (client, (me + ":feed").c_str(), (program + ":in_2").c_str()) == 0
               && jack_connect (client, (program + ":out_1").c_str(), (me + ":listen").c_str()) == 0;
    }

    // Waits until the program's output carries sound; returns the RMS of what was heard.
    double waitForSound (std::chrono::seconds timeout)
    {
        const auto until = Clock::now() + timeout;
        energy = 0;
        frames = 0;
        double rms = 0.0;
        while (Clock::now() < until && rms < 1.0e-3)
        {
            std::this_thread::sleep_for (100ms);
            const auto n = frames.load();
            rms = n > 0 ? std::sqrt (energy.load() / (double) n) : 0.0;
        }
        return rms;
    }

private:
    static int process (jack_nframes_t n, void* arg)
    {
        auto& self = *static_cast<JackListener*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (self.feed, n));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.listen, n));
        double sum = 0.0;
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            out[i] = 0.3f * (float) std::sin (self.phase);
            self.phase = std::fmod (self.phase + juce::MathConstants<double>::twoPi * 440.0 / 48000.0, juce::MathConstants<double>::twoPi);
            sum += (double) in[i] * (double) in[i];
        }
        self.energy = self.energy.load() + sum;
        self.frames += (long) n;
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* feed = nullptr;
    jack_port_t* listen = nullptr;
    double phase = 0.0;
    std::atomic<double> energy { 0.0 };
    std::atomic<long> frames { 0 };
};

// A fresh HOME (and XDG_CONFIG_HOME inside it) that is removed afterwards.
struct ScratchHome
{
    juce::File dir = juce::File::createTempFile ("solvane-home");
    ScratchHome() { dir.createDirectory(); }
    ~ScratchHome() { dir.deleteRecursively(); }
    juce::File config() const { return dir.getChildFile (".config"); }
    juce::File settingsFile() const { return config().getChildFile ("Solvane.settings"); }
};

// One start of the program; killed with its process group if the test leaves early.
class ProgramRun
{
public:
    // With `errors`, the program's standard error goes into that file.
    ProgramRun (const ScratchHome& home, bool withWindow, const juce::File& errors = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0
                && entry.rfind ("DISPLAY=", 0) != 0 && entry.rfind ("XAUTHORITY=", 0) != 0)
                env.push_back (entry);
        }
        env.push_back ("HOME=" + home.dir.getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + home.config().getFullPathName().toStdString());

        std::vector<std::string> args;
        if (withWindow)
            args = { "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24" };
        args.push_back (SOLVANE_STANDALONE_PROGRAM);

        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init (&attr);
        posix_spawnattr_setflags (&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup (&attr, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        const auto errorPath = errors.getFullPathName().toStdString();
        if (errors != juce::File())
            posix_spawn_file_actions_addopen (&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp (&pid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attr);
    }

    ~ProgramRun()
    {
        if (pid <= 0)
            return;
        // Whatever is left of the run's process group (the program, or xvfb-run's Xvfb).
        kill (-pid, SIGKILL);
        if (! exited)
            waitpid (pid, nullptr, 0);
    }

    pid_t launcher() const { return pid; }

    // Waits for the launcher to end; the exit status, or -1 after the time-out.
    int waitForExit (std::chrono::seconds timeout)
    {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            std::this_thread::sleep_for (50ms);
        }
        return -1;
    }

private:
    pid_t pid = -1;
    bool exited = false;
};

juce::PropertiesFile::Options xmlOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// A state unlike the defaults: every parameter moved a little off its default.
juce::MemoryBlock seedState()
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (std::fmod (parameter->getDefaultValue() + 0.37f, 1.0f));
    return stateOf (*processor);
}

// What the processor saves after it restored `state`.
juce::MemoryBlock restoredAndSaved (const juce::MemoryBlock& state)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setStateInformation (state.getData(), (int) state.getSize());
    return stateOf (*processor);
}

void writeStartSettings (const ScratchHome& home, const juce::MemoryBlock& state)
{
    home.config().createDirectory();
    juce::PropertiesFile props (home.settingsFile(), xmlOptions());
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "system");
    props.setValue ("audioSetup", &setup);
    props.setValue ("shouldMuteInput", false);
    props.setValue ("filterState", state.toBase64Encoding());
    ASSERT_TRUE (props.save());
}

struct Saved
{
    bool found = false;
    juce::String filterStateText;
    juce::MemoryBlock filterState;
    bool hasWindowPosition = false;
};

Saved readSaved (const ScratchHome& home)
{
    Saved saved;
    juce::PropertiesFile props (home.settingsFile(), xmlOptions());
    saved.found = props.containsKey ("filterState");
    saved.filterStateText = props.getValue ("filterState");
    saved.filterState.fromBase64Encoding (saved.filterStateText);
    saved.hasWindowPosition = props.containsKey ("windowX") && props.containsKey ("windowY");
    return saved;
}

// Runs a shell command and returns what it printed.
std::string capture (const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen (command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets (buffer, sizeof (buffer), pipe) != nullptr)
            out += buffer;
        pclose (pipe);
    }
    return out;
}

// The X display settings of a running process, as a shell prefix.
std::string displayOf (pid_t pid)
{
    std::ifstream environ ("/proc/" + std::to_string (pid) + "/environ");
    std::string prefix, entry;
    while (std::getline (environ, entry, '\0'))
        if (entry.rfind ("DISPLAY=", 0) == 0 || entry.rfind ("XAUTHORITY=", 0) == 0)
            prefix += "'" + entry + "' ";
    return prefix;
}

std::vector<std::string> windowsOf (pid_t pid)
{
    const auto text = juce::String (capture ("env " + displayOf (pid) + "xdotool search --pid " + std::to_string (pid) + " 2>/dev/null"));
    std::vector<std::string> ids;
    for (const auto& line : juce::StringArray::fromLines (text.trim()))
        if (line.isNotEmpty())
            ids.push_back (line.toStdString());
    return ids;
}

// Clicks the window's "Options" button and waits for the menu's own window to appear.
bool openOptionsMenu (pid_t pid)
{
    const auto until = Clock::now() + 10s;
    auto windows = windowsOf (pid);
    while (windows.empty() && Clock::now() < until)
    {
        std::this_thread::sleep_for (100ms);
        windows = windowsOf (pid);
    }
    if (windows.empty())
        return false;

    capture ("env " + displayOf (pid) + "xdotool mousemove --window " + windows.front() + " 30 14 click 1");
    while (Clock::now() < until)
    {
        if (windowsOf (pid).size() > windows.size())
            return true;
        std::this_thread::sleep_for (100ms);
    }
    return false;
}

bool have (const char* tool)
{
    return std::system ((std::string ("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Why the program cannot be run here, or empty.
std::string missingForRuns (const JackListener& listener, bool withWindow)
{
    if (! listener.ok())
        return "no JACK server is running (start: jackd --no-realtime -d dummy -r 48000 -p 256)";
    if (withWindow && (! have ("xvfb-run") || ! have ("xdotool")))
        return "xvfb-run or xdotool is not installed";
    return {};
}

class ProgramRunFixture
{
protected:
    // Without a JACK server (or Xvfb) there is nothing to play on: skipped on a developer's
    // machine, a failure in CI, whose run starts the server.
    bool cannotRun (bool withWindow, std::string& why)
    {
        why = missingForRuns (listener, withWindow);
        return ! why.empty();
    }

    // Starts the program, checks that it plays, and stops it with `signal`; with `menuOpen`,
    // while its "Options" menu is open, which the quit must dismiss first.
    void playAndQuit (const ScratchHome& home, bool withWindow, int signal, bool menuOpen = false)
    {
        const auto before = listener.programClients();
        ProgramRun run (home, withWindow);
        ASSERT_GT (run.launcher(), 0) << "could not start " << SOLVANE_STANDALONE_PROGRAM;

        const auto program = listener.waitForNewClient (before, 30s);
        ASSERT_FALSE (program.empty()) << "the program never showed its JACK ports";
        ASSERT_TRUE (listener.connectTo (program));
        EXPECT_GT (listener.waitForSound (15s), 1.0e-3) << "no sound came out of the program";

        // The signal goes to the program itself (under Xvfb it is xvfb-run's child).
        const auto pid = findProgramProcess (run.launcher(), programName());
        ASSERT_GT (pid, 0);
        if (menuOpen)
        {
            ASSERT_TRUE (openOptionsMenu (pid)) << "the Options menu did not open";
        }
        ASSERT_EQ (kill (pid, signal), 0);
        EXPECT_EQ (run.waitForExit (30s), 0) << "the program did not quit in order";
    }

    static std::string programName() { return juce::File (SOLVANE_STANDALONE_PROGRAM).getFileName().toStdString(); }

    JackListener listener;
};

#define SOLVANE_SKIP_UNLESS_RUNNABLE(withWindow) \
    do                                           \
    {                                            \
        std::string why;                         \
        if (cannotRun (withWindow, why))         \
        {                                        \
            if (getenv ("CI") != nullptr)        \
                FAIL() << why;                   \
            GTEST_SKIP() << why;                 \
        }                                        \
    } while (false)

class ProgramRuns : public ProgramRunFixture, public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (GetParam()); }
};

TEST_P (ProgramRuns, PlaysAndKeepsItsStateAcrossStarts)
{
    const bool withWindow = GetParam();
    ScratchHome home;
    const auto seed = seedState();
    writeStartSettings (home, seed);

    playAndQuit (home, withWindow, SIGTERM, withWindow);
    if (HasFatalFailure())
        return;
    const auto first = readSaved (home);
    ASSERT_TRUE (first.found);

    // "filterState" is the Base64 of the processor's state, and that state is the seed as
    // the processor restored it.
    EXPECT_EQ (first.filterStateText, first.filterState.toBase64Encoding());
    EXPECT_EQ (first.filterState, restoredAndSaved (seed));
    EXPECT_EQ (first.hasWindowPosition, withWindow);

    // And it is not simply the defaults (the seed moved every parameter).
    std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
    if (! fresh->getParameters().isEmpty())
    {
        EXPECT_NE (first.filterState, stateOf (*fresh));
    }

    // The next start restores what the last one saved, and saves it again unchanged (this
    // time stopped as by Ctrl+C in a terminal).
    playAndQuit (home, withWindow, SIGINT);
    if (HasFatalFailure())
        return;
    const auto second = readSaved (home);
    EXPECT_EQ (second.filterState, first.filterState);
}

class TwoPrograms : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (false); }
};

// Two instances started on one settings file both play and both save into it at quit; the
// file stays whole.
TEST_F (TwoPrograms, ShareTheSettingsFile)
{
    ScratchHome home;
    const auto seed = seedState();
    writeStartSettings (home, seed);

    auto before = listener.programClients();
    ProgramRun first (home, false);
    ASSERT_FALSE (listener.waitForNewClient (before, 30s).empty());
    before = listener.programClients();
    ProgramRun second (home, false);
    ASSERT_FALSE (listener.waitForNewClient (before, 30s).empty());

    ASSERT_EQ (kill (first.launcher(), SIGTERM), 0);
    ASSERT_EQ (kill (second.launcher(), SIGTERM), 0);
    EXPECT_EQ (first.waitForExit (30s), 0);
    EXPECT_EQ (second.waitForExit (30s), 0);

    const auto xml = juce::XmlDocument::parse (home.settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_EQ (readSaved (home).filterState, restoredAndSaved (seed));
}

class DamagedSettings : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (false); }

    // Starts the program headless with its standard error in `errors`, and stops it with SIGTERM
    // once it shows its JACK ports.
    void startAndStop (const ScratchHome& home, const juce::File& errors)
    {
        const auto before = listener.programClients();
        ProgramRun run (home, false, errors);
        ASSERT_FALSE (listener.waitForNewClient (before, 30s).empty()) << "the program did not start";
        ASSERT_EQ (kill (run.launcher(), SIGTERM), 0);
        EXPECT_EQ (run.waitForExit (30s), 0);
    }

    static int linesContaining (const juce::File& file, const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        int count = 0;
        for (const auto& line : lines)
            count += line.contains (text) ? 1 : 0;
        return count;
    }
};

// A settings file the program cannot read is kept beside it, with one line on standard
// error, and the program starts (and saves) fresh settings instead of silently replacing it.
TEST_F (DamagedSettings, AreKeptAsABackup)
{
    ScratchHome valid;
    writeStartSettings (valid, seedState());
    const auto whole = valid.settingsFile().loadFileAsString().toStdString();

    std::string deep = "<?xml version=\"1.0\"?><PROPERTIES>";
    for (int i = 0; i < 20000; ++i)
        deep += "<VALUE>";
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases {
        { "garbage", std::string ("\x13\x37 not settings \xff\xfe", 18) },
        { "truncated", whole.substr (0, whole.size() / 2) },
        { "wrong root", "<?xml version=\"1.0\"?><SETTINGS><VALUE name=\"a\" val=\"b\"/></SETTINGS>" },
        { "nested 20,000 deep", deep },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchHome home;
        home.config().createDirectory();
        ASSERT_TRUE (home.settingsFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto errors = home.dir.getChildFile ("stderr.txt");
        startAndStop (home, errors);
        if (HasFatalFailure())
            return;
        juce::MemoryBlock kept;
        ASSERT_TRUE (home.config().getChildFile ("Solvane.settings.unreadable").loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        const auto xml = juce::XmlDocument::parse (home.settingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));

        EXPECT_EQ (linesContaining (errors, "Solvane.settings.unreadable"), 1) << errors.loadFileAsString();
    }
}

// A settings folder that is a file: the settings can't be written, which is said once.
TEST_F (DamagedSettings, AnUnwritableSettingsFileIsReportedOnce)
{
    ScratchHome home;
    ASSERT_TRUE (home.config().replaceWithText ("not a folder"));
    const auto errors = home.dir.getChildFile ("stderr.txt");
    startAndStop (home, errors);
    EXPECT_EQ (linesContaining (errors, "can't be written"), 1) << errors.loadFileAsString();
}

// A saved state whose values are no numbers lands with defaults: the program plays, quits on
// SIGTERM and saves finite values.
TEST_F (DamagedSettings, NonFiniteValuesInTheSavedStateLandAsDefaults)
{
    ScratchHome home;
    const auto seed = seedState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (seed.getData(), (int) seed.getSize());
    ASSERT_NE (xml, nullptr);
    // Every "value" of every parameter anywhere in the tree.
    int changed = 0;
    std::function<void (juce::XmlElement&)> spoil = [&] (juce::XmlElement& node)
    {
        if (node.hasTagName ("PARAM"))
            node.setAttribute ("value", changed++ % 2 == 0 ? "nan" : "inf");
        for (auto* child : node.getChildIterator())
            spoil (*child);
    };
    spoil (*xml);
    ASSERT_GT (changed, 10);
    juce::MemoryBlock spoilt;
    juce::AudioProcessor::copyXmlToBinary (*xml, spoilt);
    writeStartSettings (home, spoilt);

    playAndQuit (home, false, SIGTERM);
    if (HasFatalFailure())
        return;
    const auto saved = readSaved (home);
    ASSERT_TRUE (saved.found);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.filterState.getData()), (int) saved.filterState.getSize());
    EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
}

INSTANTIATE_TEST_SUITE_P (Display, ProgramRuns, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& info)
                          { return info.param ? "Window" : "Headless"; });
} // namespace
} // namespace solvane::tests
