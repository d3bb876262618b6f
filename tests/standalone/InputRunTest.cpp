// The input picker in the real program, in a window under Xvfb, on a JACK dummy server of the
// test's own with four capture channels (the shared default server is left alone): input 3 is
// chosen with a click in the input menu, a tone only on the program's first input is not heard
// and one only on its third input is; after a restart the choice is still there.
#include "ProgramRuns.h"

#include <cerrno>

namespace solvane::tests
{
namespace
{
// The program's client: the one with a port "in_3" (its four inputs are open); empty after
// the time-out.
std::string waitForProgram (const JackListener& jack, std::chrono::seconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until)
    {
        if (const char** ports = jack_get_ports (jack.jack(), ":in_3$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
        {
            const std::string port (ports[0]);
            jack_free (ports);
            return port.substr (0, port.find (':'));
        }
        std::this_thread::sleep_for (100ms);
    }
    return {};
}

// The tone goes to the program's input `n` in place of the dummy's silent capture port; the
// other inputs stay on theirs (JACK counts a port without a connection as inactive, and the
// picker would then play the first active input instead). The program's first output comes
// to the listener. Gives the connections that could not be made (the program's ports can be
// busy a moment while its device restarts, so each is tried for a few seconds).
std::string feedOnly (const JackListener& jack, const std::string& program, int n)
{
    auto* client = jack.jack();
    const auto tone = jack.name() + ":feed";
    const auto connect = [client] (const std::string& from, const std::string& to)
    {
        const auto until = Clock::now() + 5s;
        for (;;)
        {
            const int made = jack_connect (client, from.c_str(), to.c_str());
            if (made == 0 || made == EEXIST)
                return std::string();
            if (Clock::now() > until)
                return from + " -> " + to + " (" + std::to_string (made) + "); ";
            std::this_thread::sleep_for (100ms);
        }
    };
    std::string failed;
    for (int i = 1; i <= 4; ++i)
    {
        const auto in = program + ":in_" + std::to_string (i);
        const auto capture = "system:capture_" + std::to_string (i);
        jack_disconnect (client, (i == n ? capture : tone).c_str(), in.c_str());
        failed += connect (i == n ? tone : capture, in);
    }
    return failed + connect (program + ":out_1", jack.name() + ":listen");
}

juce::File productSettings (const ScratchHome& home)
{
    return home.config().getChildFile ("Pellomar/Solvane/Solvane.settings");
}

// The program's newest window once there are more than `before`, or empty.
std::string waitForNewWindow (pid_t pid, size_t before, std::chrono::seconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until)
    {
        const auto windows = windowsOf (pid);
        if (windows.size() > before)
            return windows.back();
        std::this_thread::sleep_for (100ms);
    }
    return {};
}

std::pair<int, int> windowOrigin (pid_t pid, const std::string& window)
{
    const auto text = juce::String (capture ("env " + displayOf (pid) + "xdotool getwindowgeometry --shell " + window));
    int x = -1, y = -1;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("X="))
            x = line.substring (2).getIntValue();
        if (line.startsWith ("Y="))
            y = line.substring (2).getIntValue();
    }
    return { x, y };
}

class InputRuns : public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_WHEN_MISSING (missingForOwnServer (*tones)); }

    ProgramRun::Options options (bool openMenu) const
    {
        ProgramRun::Options o;
        o.env.push_back ("JACK_DEFAULT_SERVER=" + server.name);
        if (openMenu)
            o.env.push_back ("SOLVANE_OPEN=input");
        return o;
    }

    static std::string programName() { return juce::File (SOLVANE_STANDALONE_PROGRAM).getFileName().toStdString(); }

    // A tone on input 1 alone is silence at the output; on input 3 alone it is heard.
    void hearsOnlyInputThree (const std::string& program)
    {
        ASSERT_EQ (feedOnly (*tones, program, 1), "");
        tones->rmsOver (500ms); // the ports settle
        EXPECT_LT (tones->rmsOver (1500ms), 1.0e-5) << "a tone on input 1 reached the output";
        ASSERT_EQ (feedOnly (*tones, program, 3), "");
        tones->rmsOver (500ms);
        EXPECT_GT (tones->rmsOver (1500ms), 1.0e-3) << "the tone on input 3 did not reach the output";
    }

    void quit (ProgramRun& run)
    {
        const auto pid = findProgramProcess (run.launcher(), programName());
        ASSERT_GT (pid, 0);
        ASSERT_EQ (kill (pid, SIGTERM), 0);
        EXPECT_EQ (run.waitForExit (30s), 0) << "the program did not quit in order";
    }

    OwnJackServer server { "solvane-inputs", { "-C", "4", "-P", "2" } };
    std::unique_ptr<JackListener> tones = listenerOn (server.name, 10s);
};

TEST_F (InputRuns, InputThreeChosenInTheMenuIsHeardAndRemembered)
{
    ScratchHome home;
    writeStartSettings (home, {}); // JACK's "system", the input not muted, the default state
    if (HasFatalFailure())
        return;

    {
        ProgramRun run (home, true, options (true));
        ASSERT_GT (run.launcher(), 0);
        const auto program = waitForProgram (*tones, 30s);
        ASSERT_FALSE (program.empty()) << "the program never opened its four inputs";
        const auto pid = findProgramProcess (run.launcher(), programName());
        ASSERT_GT (pid, 0);

        // The main window, then the input menu that SOLVANE_OPEN opens 1.5 s after the first show.
        ASSERT_FALSE (waitForNewWindow (pid, 0, 20s).empty());
        const auto menu = waitForNewWindow (pid, 1, 20s);
        ASSERT_FALSE (menu.empty()) << "the input menu did not open";
        std::this_thread::sleep_for (300ms);
        const auto [x, y] = windowOrigin (pid, menu);
        ASSERT_GE (x, 0);
        // IN 3's cell: the list starts below the menu's heading, 28 pixels a cell.
        capture ("env " + displayOf (pid) + "xdotool mousemove " + std::to_string (x + 60) + " " + std::to_string (y + 78 + 2 * 28) + " click 1");
        std::this_thread::sleep_for (500ms);

        hearsOnlyInputThree (program);
        quit (run);
        if (HasFatalFailure())
            return;
    }

    juce::PropertiesFile product (productSettings (home), xmlOptions());
    EXPECT_EQ (product.getValue ("inputOf system"), "3");

    // The next start on the same interface plays input 3 again, without a click.
    ProgramRun again (home, true, options (false));
    const auto program = waitForProgram (*tones, 30s);
    ASSERT_FALSE (program.empty());
    hearsOnlyInputThree (program);
    quit (again);
}
} // namespace
} // namespace solvane::tests
