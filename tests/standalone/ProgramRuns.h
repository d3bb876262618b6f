#pragma once
// Runs of the real standalone program against the running JACK server (jackd with the dummy
// driver in tests and CI), headless or in a window under Xvfb: its process, a JACK client that
// feeds and hears it, a scratch home folder, its saved settings, and its windows as xdotool
// sees them.
#include "support/StateBytes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace solvane::tests
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct ProcStat
{
    std::string name;
    pid_t parent = 0;
};

inline ProcStat readStat (pid_t pid)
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
inline pid_t findProgramProcess (pid_t launcher, const std::string& name)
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
    // On the default server, or on the server of that name.
    explicit JackListener (const std::string& server = {})
    {
        jack_status_t status {};
        client = server.empty() ? jack_client_open ("solvane-app-test", JackNoStartServer, &status)
                                : jack_client_open ("solvane-app-test", (jack_options_t) (JackNoStartServer | JackServerName), &status, server.c_str());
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
    jack_client_t* jack() const { return client; }
    std::string name() const { return jack_get_client_name (client); }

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

    // Connects our feed to the program's inputs and its first output to our ear. A program
    // that is still opening its device may not have all its ports yet, so a refused
    // connection is tried again until the time-out; one made already counts as made.
    bool connectTo (const std::string& program, std::chrono::seconds timeout = 10s)
    {
        const std::string me = jack_get_client_name (client);
        const auto made = [this] (const std::string& from, const std::string& to)
        {
            const int result = jack_connect (client, from.c_str(), to.c_str());
            return result == 0 || result == EEXIST;
        };
        const auto until = Clock::now() + timeout;
        while (! (made (me + ":feed", program + ":in_1") && made (me + ":feed", program + ":in_2")
                  && made (program + ":out_1", me + ":listen")))
        {
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for (100ms);
        }
        return true;
    }

    // The RMS heard over the next stretch of time.
    double rmsOver (std::chrono::milliseconds stretch)
    {
        energy = 0;
        frames = 0;
        std::this_thread::sleep_for (stretch);
        const auto n = frames.load();
        return n > 0 ? std::sqrt (energy.load() / (double) n) : -1.0;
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

// A JACK dummy server of a test's own, so that nothing else on the shared default server comes
// between a test and its program: `jackd -n <prefix>-<pid> -d dummy` at 48 kHz with 256-frame
// periods and the given further driver options, stopped at the end.
class OwnJackServer
{
public:
    explicit OwnJackServer (const std::string& prefix, const std::vector<std::string>& driverOptions = {})
        : name (prefix + "-" + std::to_string (getpid()))
    {
        std::vector<std::string> args { "jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256" };
        args.insert (args.end(), driverOptions.begin(), driverOptions.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp (&pid, "jackd", &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~OwnJackServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    const std::string name;
    pid_t pid = -1;
};

// Our client on the server, once the server answers.
inline std::unique_ptr<JackListener> listenerOn (const std::string& server, std::chrono::seconds timeout)
{
    const auto until = Clock::now() + timeout;
    auto listener = std::make_unique<JackListener> (server);
    while (! listener->ok() && Clock::now() < until)
    {
        std::this_thread::sleep_for (100ms);
        listener = std::make_unique<JackListener> (server);
    }
    return listener;
}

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
    // The window and the settings of a start beyond the defaults.
    struct Options
    {
        juce::File errors;                   // the program's standard error goes here
        std::vector<std::string> env;        // more of the environment, "NAME=value"
        std::string screen = "1280x1024x24"; // Xvfb's screen
    };

    // With `errors`, the program's standard error goes into that file.
    ProgramRun (const ScratchHome& home, bool withWindow, const juce::File& errors = {})
        : ProgramRun (home, withWindow, Options { errors, {}, "1280x1024x24" })
    {
    }

    ProgramRun (const ScratchHome& home, bool withWindow, const Options& options)
    {
        const auto& errors = options.errors;
        // The test's environment, less what the run sets itself.
        std::set<std::string> own { "HOME", "XDG_CONFIG_HOME", "DISPLAY", "XAUTHORITY" };
        for (const auto& entry : options.env)
            own.insert (entry.substr (0, entry.find ('=')));
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            if (own.count (entry.substr (0, entry.find ('='))) == 0)
                env.push_back (entry);
        }
        env.push_back ("HOME=" + home.dir.getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + home.config().getFullPathName().toStdString());
        env.insert (env.end(), options.env.begin(), options.env.end());

        std::vector<std::string> args;
        if (withWindow)
            args = { "xvfb-run", "-a", "-s", "-screen 0 " + options.screen };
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

inline juce::PropertiesFile::Options xmlOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

// A state unlike the defaults: every parameter moved a little off its default.
inline juce::MemoryBlock seedState()
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (std::fmod (parameter->getDefaultValue() + 0.37f, 1.0f));
    return saved (*processor);
}

// What the processor saves after it restored `state`.
inline juce::MemoryBlock restoredAndSaved (const juce::MemoryBlock& state)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setStateInformation (state.getData(), (int) state.getSize());
    return saved (*processor);
}

// How many lines of a text file (a run's standard error) contain `text`.
inline int linesContaining (const juce::File& file, const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    int count = 0;
    for (const auto& line : lines)
        count += line.contains (text) ? 1 : 0;
    return count;
}

inline void writeStartSettings (const ScratchHome& home, const juce::MemoryBlock& state)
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

inline Saved readSaved (const ScratchHome& home)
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
inline std::string capture (const std::string& command)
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
inline std::string displayOf (pid_t pid)
{
    std::ifstream environ ("/proc/" + std::to_string (pid) + "/environ");
    std::string prefix, entry;
    while (std::getline (environ, entry, '\0'))
        if (entry.rfind ("DISPLAY=", 0) == 0 || entry.rfind ("XAUTHORITY=", 0) == 0)
            prefix += "'" + entry + "' ";
    return prefix;
}

// The whole screen of a running program as a PNG in the build's window-shots/; the image, or
// an invalid one.
inline juce::Image screenshot (pid_t pid, const juce::String& name)
{
    const juce::File dir (SOLVANE_WINDOW_SHOTS);
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    capture ("env " + displayOf (pid) + "import -window root " + file.getFullPathName().toStdString() + " 2>/dev/null");
    return juce::ImageFileFormat::loadFrom (file);
}

inline std::vector<std::string> windowsOf (pid_t pid)
{
    const auto text = juce::String (capture ("env " + displayOf (pid) + "xdotool search --pid " + std::to_string (pid) + " 2>/dev/null"));
    std::vector<std::string> ids;
    for (const auto& line : juce::StringArray::fromLines (text.trim()))
        if (line.isNotEmpty())
            ids.push_back (line.toStdString());
    return ids;
}

// Clicks the window's "Options" button and waits for the menu's own window to appear.
inline bool openOptionsMenu (pid_t pid)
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

inline bool have (const char* tool)
{
    return std::system ((std::string ("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Why the program cannot be run here, or empty.
inline std::string missingForRuns (const JackListener& listener, bool withWindow)
{
    if (! listener.ok())
        return "no JACK server is running (start: jackd --no-realtime -d dummy -r 48000 -p 256)";
    if (withWindow && (! have ("xvfb-run") || ! have ("xdotool")))
        return "xvfb-run or xdotool is not installed";
    return {};
}

// Why a run on a test's own JACK server (through `jack`, our client on it) cannot be made
// here, or empty.
inline std::string missingForOwnServer (const JackListener& jack)
{
    if (! have ("jackd") || ! have ("xvfb-run") || ! have ("xdotool"))
        return "jackd, xvfb-run or xdotool is not installed";
    if (! jack.ok())
        return "the test's own JACK server did not start";
    return {};
}

class ProgramRunFixture
{
protected:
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

// Skipped on a developer's machine, a failure in CI (whose run has everything), when the text
// says what is missing.
#define SOLVANE_SKIP_WHEN_MISSING(whyText)     \
    do                                         \
    {                                          \
        const std::string missing = (whyText); \
        if (! missing.empty())                 \
        {                                      \
            if (getenv ("CI") != nullptr)      \
                FAIL() << missing;             \
            GTEST_SKIP() << missing;           \
        }                                      \
    } while (false)

// Without a JACK server (or Xvfb) there is nothing to play on: skipped on a developer's
// machine, a failure in CI, whose run starts the server.
#define SOLVANE_SKIP_UNLESS_RUNNABLE(withWindow) SOLVANE_SKIP_WHEN_MISSING (missingForRuns (listener, withWindow))
} // namespace solvane::tests
