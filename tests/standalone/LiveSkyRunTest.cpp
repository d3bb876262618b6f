// The real program's sky under Xvfb (Mesa's llvmpipe): the live sky in mode "live", every
// failure of OpenGL ending on the picture sky and logged, a GL thread that does not come back
// not keeping the program from quitting, and the "sky" start word coming back to "live".
#include "ProgramRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace solvane::tests
{
namespace
{
using namespace std::chrono_literals;

juce::File glFolder (const ScratchHome& home)
{
    return home.config().getChildFile ("Pellomar/Solvane");
}

void storeGlMode (const ScratchHome& home, const char* mode)
{
    glFolder (home).createDirectory();
    juce::PropertiesFile file (glFolder (home).getChildFile ("GL.settings"), xmlOptions());
    file.setValue ("mode", mode);
    ASSERT_TRUE (file.save());
}

juce::String glValue (const ScratchHome& home, const char* key)
{
    juce::PropertiesFile file (glFolder (home).getChildFile ("GL.settings"), xmlOptions());
    return file.getValue (key);
}

juce::String glLog (const ScratchHome& home)
{
    return glFolder (home).getChildFile ("GL.log").loadFileAsString();
}

// The sky log's lines so far: the state ("GL", "PICTURES", "STILL: ...") and frame count of each.
std::vector<std::pair<std::string, int>> skyLines (const juce::File& errors)
{
    std::vector<std::pair<std::string, int>> lines;
    const std::regex line (R"(sky: frames (\d+), [^,]*, scale [0-9.]+, ([^;]*);)");
    juce::StringArray text;
    text.addLines (errors.loadFileAsString());
    for (const auto& l : text)
    {
        std::smatch m;
        const auto s = l.toStdString();
        if (std::regex_search (s, m, line))
            lines.emplace_back (m[2].str(), std::stoi (m[1].str()));
    }
    return lines;
}

// Waits until the middle of the screen, where the centred window shows its sky, is lit (a
// GL window left behind over the face shows black there); the last screenshot is kept.
bool waitForLitMiddle (pid_t pid, const juce::String& name, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    do
    {
        const auto shot = screenshot (pid, name);
        if (shot.isValid())
        {
            double sum = 0.0;
            int count = 0;
            const int cx = shot.getWidth() / 2, cy = shot.getHeight() / 2;
            for (int y = cy - 100; y < cy + 100; y += 4)
                for (int x = cx - 400; x < cx + 400; x += 4, ++count)
                {
                    const auto p = shot.getPixelAt (x, y);
                    sum += std::max ({ p.getRed(), p.getGreen(), p.getBlue() });
                }
            if (sum / count > 40.0)
                return true;
        }
        std::this_thread::sleep_for (300ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Waits until a sky log line satisfies the test; the seconds it took, or -1.
template<typename Fn>
double waitForLine (const juce::File& errors, Fn&& matches, std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < timeout)
    {
        for (const auto& [state, frames] : skyLines (errors))
            if (matches (state, frames))
                return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for (100ms);
    }
    return -1.0;
}

class LiveSkyRuns : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (true); }

    juce::File errors = juce::File::createTempFile ("sky-log");
    ~LiveSkyRuns() override { errors.deleteFile(); }

    ProgramRun::Options options (std::vector<std::string> env) const
    {
        env.push_back ("SOLVANE_SKY_LOG=1");
        return { errors, env, "1920x1200x24" };
    }
};

TEST_F (LiveSkyRuns, LiveModeDrawsWithOpenGL)
{
    ScratchHome home;
    storeGlMode (home, "live");
    ProgramRun run (home, true, options ({}));
    ASSERT_GT (run.launcher(), 0);
    const auto took = waitForLine (
        errors, [] (const std::string& state, int frames)
        { return state == "GL" && frames > 10; },
        20s);
    EXPECT_GE (took, 0.0) << errors.loadFileAsString();
    EXPECT_TRUE (glValue (home, "healthyRenderer").containsIgnoreCase ("llvmpipe"));
}

TEST_F (LiveSkyRuns, FailuresEndOnThePictures)
{
    const struct
    {
        const char* mode;
        const char* env;
        const char* logged;
    } cases[] = {
        { "auto", "TARNWICK_GL_FAIL=", "a software renderer: llvmpipe" },
        { "live", "TARNWICK_GL_FAIL=create", "the GL context failed: the native OpenGL context could not be created" },
        { "live", "TARNWICK_GL_FAIL=init", "the GL context failed: the native OpenGL context could not be initialised" },
        { "live", "SOLVANE_SKY_SPOIL=1", "its shader did not build" },
    };
    for (const auto& c : cases)
    {
        ScratchHome home;
        storeGlMode (home, c.mode);
        ProgramRun run (home, true, options ({ c.env }));
        ASSERT_GT (run.launcher(), 0);
        const auto took = waitForLine (
            errors, [] (const std::string& state, int)
            { return state == "PICTURES"; },
            20s);
        EXPECT_GE (took, 0.0) << c.env << "\n"
                              << errors.loadFileAsString();
        EXPECT_TRUE (glLog (home).contains (c.logged)) << glLog (home);
        EXPECT_TRUE (glValue (home, "fallback").startsWith (c.logged));
        EXPECT_EQ (glValue (home, "trialPid"), "");
        // The pictures are what shows: nothing of the GL window is left over the face.
        const auto pid = findProgramProcess (run.launcher(), programName());
        ASSERT_GT (pid, 0);
        EXPECT_TRUE (waitForLitMiddle (pid, juce::String ("window-fell-back-") + c.mode, 10s)) << c.env;
        // No sky log line after the first pictures goes back to GL.
        bool pictures = false;
        for (const auto& [state, frames] : skyLines (errors))
        {
            pictures = pictures || state == "PICTURES";
            EXPECT_FALSE (pictures && state == "GL") << c.env;
        }
    }
}

TEST_F (LiveSkyRuns, HungGlThreadLetsTheProgramQuit)
{
    ScratchHome home;
    {
        ProgramRun run (home, true, options ({ "TARNWICK_GL_FAIL=hang" }));
        ASSERT_GT (run.launcher(), 0);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (! glLog (home).contains ("(the GL thread did not come back)") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (100ms);
        EXPECT_TRUE (glLog (home).contains ("no frame 3.0 s after the attach (the GL thread did not come back)"))
            << glLog (home);
        const auto pid = findProgramProcess (run.launcher(), programName());
        ASSERT_GT (pid, 0);
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_EQ (kill (pid, SIGTERM), 0);
        EXPECT_EQ (run.waitForExit (30s), 0);
        EXPECT_LT (std::chrono::steady_clock::now() - asked, 8s) << "the quit waited for the GL thread";
    }
    // The next start does not try OpenGL for this version.
    errors.deleteFile();
    ProgramRun again (home, true, options ({}));
    ASSERT_GT (again.launcher(), 0);
    EXPECT_GE (waitForLine (
                   errors, [] (const std::string& state, int)
                   { return state == "PICTURES"; },
                   20s),
               0.0);
    for (const auto& [state, frames] : skyLines (errors))
        EXPECT_NE (state, "GL");
}

TEST_F (LiveSkyRuns, SkyWordComesBackToTheStoredMode)
{
    ScratchHome home;
    storeGlMode (home, "live");
    ProgramRun run (home, true, options ({ "SOLVANE_OPEN=sky" }));
    ASSERT_GT (run.launcher(), 0);
    EXPECT_GE (waitForLine (
                   errors, [] (const std::string& state, int)
                   { return state == "PICTURES"; },
                   20s),
               0.0);
    EXPECT_EQ (glValue (home, "mode"), "off");
    EXPECT_GE (waitForLine (
                   errors, [&] (const std::string& state, int)
                   { return state == "GL" && glValue (home, "mode") == "live"; },
                   20s),
               0.0)
        << errors.loadFileAsString();
    EXPECT_EQ (glValue (home, "mode"), "live");
}
} // namespace
} // namespace solvane::tests
