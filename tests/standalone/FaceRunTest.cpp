// The face in the real program's window under Xvfb, driven with xdotool as a person would:
// screenshots at 100 % and 75 %, the Setup menu opened from SOLVANE_OPEN, a knob turned with
// the wheel, register B chosen with its key and a step undone with Ctrl+Z; after SIGTERM the
// saved state holds what was done; the live sky at 75 % with a knob moving at 60 Hz; the
// Options menu's reset and a drag of the resize corner with the size it stores. The screenshots
// are kept in the build folder's window-shots/ to look at.
#include "ProgramRuns.h"

#include "processor/SolvaneProcessor.h"
#include "sky/EmbeddedArt.h"

#include <algorithm>

namespace solvane::tests
{
namespace
{
struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometryOf (pid_t pid, const std::string& window)
{
    const auto text = juce::String (capture ("env " + displayOf (pid) + "xdotool getwindowgeometry --shell " + window));
    Geometry g;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto key = line.upToFirstOccurrenceOf ("=", false, false);
        const int value = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

// The program's largest window (its main window; menus and tips are smaller), once shown.
std::string mainWindow (pid_t pid, Geometry& geometry)
{
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until)
    {
        std::string best;
        geometry = {};
        for (const auto& w : windowsOf (pid))
        {
            const auto g = geometryOf (pid, w);
            if (g.width * g.height > geometry.width * geometry.height)
            {
                best = w;
                geometry = g;
            }
        }
        if (geometry.width > 200)
            return best;
        std::this_thread::sleep_for (200ms);
    }
    return {};
}

void xdo (pid_t pid, const std::string& args)
{
    capture ("env " + displayOf (pid) + "xdotool " + args + " 2>/dev/null");
    std::this_thread::sleep_for (150ms);
}

void storeZoom (const ScratchHome& home, double zoom)
{
    const auto file = home.config().getChildFile ("Pellomar/Solvane/Solvane.settings");
    file.getParentDirectory().createDirectory();
    juce::PropertiesFile props (file, xmlOptions());
    props.setValue ("zoom", zoom);
    ASSERT_TRUE (props.save());
}

// The processor as the saved state leaves it.
std::unique_ptr<SolvaneProcessor> savedProcessor (const ScratchHome& home)
{
    const auto saved = readSaved (home);
    if (! saved.found)
        return nullptr;
    auto processor = std::make_unique<SolvaneProcessor>();
    processor->setStateInformation (saved.filterState.getData(), (int) saved.filterState.getSize());
    return processor;
}

bool picturesBuiltIn() { return ! sky::bakedFile ("ground.jpg").empty(); }

// The mean difference of two shots' pixels over an area, per colour channel.
double difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * (area.getWidth() / 2) * (area.getHeight() / 2));
}

juce::MemoryBlock defaultState()
{
    SolvaneProcessor processor;
    return saved (processor);
}

// The program's own process under xvfb-run (other JACK clients may come and go meanwhile).
pid_t start (ProgramRun& run)
{
    const auto name = juce::File (SOLVANE_STANDALONE_PROGRAM).getFileName().toStdString();
    const auto until = Clock::now() + 30s;
    pid_t pid = -1;
    while (pid <= 0 && Clock::now() < until)
    {
        std::this_thread::sleep_for (100ms);
        pid = findProgramProcess (run.launcher(), name);
    }
    EXPECT_GT (pid, 0) << "the program did not start";
    return pid;
}

void quit (ProgramRun& run, pid_t pid)
{
    ASSERT_EQ (kill (pid, SIGTERM), 0);
    EXPECT_EQ (run.waitForExit (30s), 0) << "the program did not quit in order";
}

class FaceRuns : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override
    {
        SOLVANE_SKIP_UNLESS_RUNNABLE (true);
        if (! have ("import"))
        {
            if (getenv ("CI") != nullptr)
                FAIL() << "ImageMagick's import is not installed";
            GTEST_SKIP() << "ImageMagick's import is not installed";
        }
    }

    // The program's window once the first ticks have fitted and painted the face: its
    // geometry, and the frame and title bar around the 1360 x 765 face at 100 %.
    struct Shown
    {
        pid_t pid = -1;
        std::string window;
        Geometry g;
        int border = 0, top = 0;
    };
    Shown show (ProgramRun& run)
    {
        Shown s;
        s.pid = start (run);
        if (s.pid <= 0)
            return s;
        s.window = mainWindow (s.pid, s.g);
        if (s.window.empty())
            return s;
        std::this_thread::sleep_for (1500ms);
        s.g = geometryOf (s.pid, s.window);
        s.border = (s.g.width - 1360) / 2;
        s.top = s.g.height - 765 - s.border;
        return s;
    }
};

// The zoom in the product settings file, or -1 when none is stored.
double storedZoom (const ScratchHome& home)
{
    juce::PropertiesFile props (home.config().getChildFile ("Pellomar/Solvane/Solvane.settings"), xmlOptions());
    return props.containsKey ("zoom") ? props.getDoubleValue ("zoom") : -1.0;
}

// At 100 %: the face's size, a turned knob, register B and an undo, kept in the saved state.
TEST_F (FaceRuns, KnobRegisterAndUndoAtOneHundredPercent)
{
    ScratchHome home;
    writeStartSettings (home, defaultState());
    ProgramRun run (home, true, ProgramRun::Options { {}, {}, "1920x1200x24" });
    const auto shown = show (run);
    const pid_t pid = shown.pid;
    const std::string window = shown.window;
    const Geometry g = shown.g;
    const int border = shown.border, top = shown.top;
    ASSERT_GT (pid, 0);
    ASSERT_FALSE (window.empty());
    EXPECT_GE (border, 0); // the window's frame around the face
    EXPECT_LE (border, 8);
    EXPECT_GE (top, 0); // and its own title bar above it
    EXPECT_LE (top, 60);

    const auto shot = screenshot (pid, "window-100");
    ASSERT_TRUE (shot.isValid());
    if (! picturesBuiltIn())
    {
        // The ground behind the face, in the sky's empty area.
        const auto ground = shot.getPixelAt (g.x + border + 680, g.y + top + 300);
        EXPECT_NEAR (ground.getRed(), 0x10, 4);
        EXPECT_NEAR (ground.getBlue(), 0x19, 4);
    }

    // Decay up by five wheel steps in register A; then register B, amount up by one (one
    // step of B's history), and undo.
    const auto at = [&] (int x, int y)
    { return "mousemove --window " + window + " " + std::to_string (border + x) + " " + std::to_string (top + y); };
    xdo (pid, at (596, 650) + " click --repeat 5 --delay 60 4");
    xdo (pid, at (680, 300) + " click 1"); // the sky: the face takes the keyboard
    xdo (pid, "key 2");                    // keys go to the window under the pointer
    xdo (pid, at (428, 650) + " click 4");
    xdo (pid, at (680, 300) + " click 1");
    xdo (pid, "key ctrl+z");
    screenshot (pid, "window-100-register-b");
    // The face shows the undone amount; the state is saved at the quit.
    quit (run, pid);

    auto saved = savedProcessor (home);
    ASSERT_NE (saved, nullptr);
    auto& history = saved->workspace.history;
    EXPECT_EQ (history.active, 1) << "register B";
    auto* amount = saved->apvts.getParameter ("amount");
    EXPECT_NEAR (amount->convertFrom0to1 (amount->getValue()), 0.6f, 1.0e-4f) << "the undo took amount back";
    history.switchTo (0);
    auto* decay = saved->apvts.getParameter ("decay");
    EXPECT_GT (decay->convertFrom0to1 (decay->getValue()), 4.05f) << "the wheel turned decay in register A";
}

// At 100 % with SOLVANE_SKY=pictures: the picture sky behind the controls, moving.
TEST_F (FaceRuns, PictureSkyMovesAtOneHundredPercent)
{
    if (! picturesBuiltIn())
        GTEST_SKIP() << "the baked pictures are not built in yet";
    ScratchHome home;
    writeStartSettings (home, defaultState());
    ProgramRun run (home, true, ProgramRun::Options { {}, { "SOLVANE_SKY=pictures" }, "1920x1200x24" });
    const auto pid = start (run);
    ASSERT_GT (pid, 0);
    Geometry g;
    const auto window = mainWindow (pid, g);
    ASSERT_FALSE (window.empty());
    std::this_thread::sleep_for (3000ms); // the set is decoded and the first frames drawn
    g = geometryOf (pid, window);
    const int border = (g.width - 1360) / 2;
    const int top = g.height - 765 - border;
    const juce::Rectangle<int> sky (g.x + border + 20, g.y + top + 70, 1320, 480);

    const auto first = screenshot (pid, "window-100-sky-1");
    std::this_thread::sleep_for (2000ms);
    const auto second = screenshot (pid, "window-100-sky-2");
    ASSERT_TRUE (first.isValid() && second.isValid());
    const auto ground = first.getPixelAt (sky.getCentreX(), sky.getCentreY());
    EXPECT_FALSE (std::abs (ground.getRed() - 0x10) <= 4 && std::abs (ground.getBlue() - 0x19) <= 4)
        << "the sky shows, not the ground";
    EXPECT_GT (difference (first, second, sky), 0.05) << "the sky moves";
    quit (run, pid);
}

// At 75 %, with the Setup menu opened by SOLVANE_OPEN 1.5 s after the face shows.
TEST_F (FaceRuns, SetupMenuAtSeventyFivePercent)
{
    ScratchHome home;
    writeStartSettings (home, defaultState());
    storeZoom (home, 0.75);
    ProgramRun run (home, true, ProgramRun::Options { {}, { "SOLVANE_OPEN=setup" }, "1920x1200x24" });
    const auto pid = start (run);
    ASSERT_GT (pid, 0);
    Geometry g;
    const auto window = mainWindow (pid, g);
    ASSERT_FALSE (window.empty());
    EXPECT_NEAR (g.width, 1020, 8); // with the window's frame
    const auto windows = windowsOf (pid).size();

    // The menu is a window of its own.
    const auto until = Clock::now() + 10s;
    while (windowsOf (pid).size() <= windows && Clock::now() < until)
        std::this_thread::sleep_for (100ms);
    EXPECT_GT (windowsOf (pid).size(), windows) << "the Setup menu did not open";
    std::this_thread::sleep_for (300ms);
    EXPECT_TRUE (screenshot (pid, "window-75-setup").isValid());
    quit (run, pid);
    EXPECT_TRUE (readSaved (home).found);
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
// SOLVANE_START_FULLSCREEN fills the screen without storing a zoom; Escape leaves full screen.
TEST_F (FaceRuns, FullScreenAndEscape)
{
    ScratchHome home;
    writeStartSettings (home, defaultState());
    ProgramRun run (home, true, ProgramRun::Options { {}, { "SOLVANE_START_FULLSCREEN=1" }, "1920x1200x24" });
    const auto pid = start (run);
    ASSERT_GT (pid, 0);
    Geometry g;
    auto window = mainWindow (pid, g);
    ASSERT_FALSE (window.empty());
    const auto until = Clock::now() + 10s;
    while (g.width != 1920 && Clock::now() < until)
    {
        std::this_thread::sleep_for (200ms);
        g = geometryOf (pid, window);
    }
    EXPECT_EQ (g.width, 1920);
    EXPECT_EQ (g.height, 1200);
    EXPECT_TRUE (screenshot (pid, "window-fullscreen").isValid());

    // The full-screen size is never stored as the zoom (a size is stored 0.5 s after a change).
    std::this_thread::sleep_for (1s);
    EXPECT_EQ (storedZoom (home), -1.0);

    xdo (pid, "mousemove --window " + window + " 680 300 click 1");
    xdo (pid, "key Escape");
    // A loaded machine may take a while to lay the window out again.
    const auto left = Clock::now() + 10s;
    do
    {
        std::this_thread::sleep_for (200ms);
        g = geometryOf (pid, window);
    } while (g.width >= 1920 && Clock::now() < left);
    EXPECT_LT (g.width, 1920) << "Escape left full screen";
    quit (run, pid);
    // Back in the window, the window's own size may be stored: 100 %, never the screen's.
    EXPECT_TRUE (storedZoom (home) == -1.0 || storedZoom (home) == 1.0) << storedZoom (home);
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
// On a JACK server of its own, so that the program's client is the only one that comes (and
// with no client of the shared server in this process: one process talks to one server).
class ResetRuns : public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_WHEN_MISSING (missingForOwnServer (*jack)); }

    OwnJackServer server { "solvane-reset" };
    std::unique_ptr<JackListener> jack = listenerOn (server.name, 10s);
};

// "Reset to default state" from the Options menu: the processor is made anew with its defaults
// under a new editor, the device plays on, and the quit saves the defaults.
TEST_F (ResetRuns, ResetToDefaultStateFromTheOptionsMenu)
{
    ScratchHome home;
    const auto seed = seedState();
    writeStartSettings (home, seed);
    const auto before = jack->programClients();
    ProgramRun run (home, true, ProgramRun::Options { {}, { "JACK_DEFAULT_SERVER=" + server.name }, "1920x1200x24" });
    const auto pid = start (run);
    ASSERT_GT (pid, 0);
    Geometry g;
    const auto window = mainWindow (pid, g);
    ASSERT_FALSE (window.empty());
    const auto program = jack->waitForNewClient (before, 30s);
    ASSERT_FALSE (program.empty()) << "the program never showed its JACK ports";
    ASSERT_TRUE (jack->connectTo (program));
    EXPECT_GT (jack->waitForSound (15s), 1.0e-3) << "no sound before the reset";

    const auto windows = windowsOf (pid);
    ASSERT_TRUE (openOptionsMenu (pid)) << "the Options menu did not open";
    // The menu is the tallest of the new windows (a tooltip may have come too).
    std::this_thread::sleep_for (400ms);
    std::string menu;
    Geometry m;
    for (const auto& w : windowsOf (pid))
        if (std::find (windows.begin(), windows.end(), w) == windows.end())
            if (const auto wg = geometryOf (pid, w); wg.height > m.height)
            {
                menu = w;
                m = wg;
            }
    ASSERT_GT (m.height, 40) << "no menu window";
    // "Reset to default state" is the menu's last item.
    xdo (pid, "mousemove --window " + menu + " 30 " + std::to_string (m.height - 12));
    std::this_thread::sleep_for (300ms);
    xdo (pid, "click 1");
    std::this_thread::sleep_for (1500ms);
    screenshot (pid, "window-reset");
    EXPECT_GT (jack->waitForSound (15s), 1.0e-3) << "no sound after the reset";

    quit (run, pid);
    const auto saved = readSaved (home);
    ASSERT_TRUE (saved.found);
    EXPECT_NE (saved.filterState, restoredAndSaved (seed)) << "the seed's state survived the reset";
    EXPECT_EQ (saved.filterState, defaultState()) << "the reset processor saves its defaults";
}

// The size after a drag of the resize corner: nothing is stored while the button is held, the
// new zoom once it is released.
TEST_F (FaceRuns, CornerDragStoresTheSizeOnRelease)
{
    ScratchHome home;
    writeStartSettings (home, defaultState());
    ProgramRun run (home, true, ProgramRun::Options { {}, {}, "1920x1200x24" });
    const auto face = show (run);
    ASSERT_GT (face.pid, 0);
    ASSERT_FALSE (face.window.empty());
    ASSERT_GE (face.border, 0);
    ASSERT_GE (face.top, 0);
    ASSERT_EQ (storedZoom (home), -1.0);
    const auto pid = face.pid;
    const auto& window = face.window;

    // The corner's grip, a few pixels inside the face's bottom right.
    xdo (pid, "mousemove --window " + window + " " + std::to_string (face.border + 1360 - 5) + " " + std::to_string (face.top + 765 - 5));
    xdo (pid, "mousedown 1");
    for (int i = 0; i < 6; ++i)
        xdo (pid, "mousemove_relative -- 25 14");
    std::this_thread::sleep_for (1500ms); // held well past the half second of other resizes
    const auto held = geometryOf (pid, window);
    EXPECT_GT (held.width, face.g.width + 60) << "the drag did not resize the window";
    EXPECT_EQ (storedZoom (home), -1.0) << "stored while the corner was held";

    xdo (pid, "mouseup 1");
    const auto until = Clock::now() + 10s;
    while (storedZoom (home) == -1.0 && Clock::now() < until)
        std::this_thread::sleep_for (100ms);
    const auto released = geometryOf (pid, window);
    EXPECT_NEAR (storedZoom (home) * 1360.0, released.width - 2 * face.border, 1.0) << "the stored zoom is the face's new width";
    quit (run, pid);
}
} // namespace
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
// The frame counts of the sky log's "GL" lines so far (one line every 30 pacing ticks).
std::vector<int> glFrames (const juce::File& errors)
{
    std::vector<int> frames;
    juce::StringArray lines;
    lines.addLines (errors.loadFileAsString());
    for (const auto& l : lines)
        if (l.startsWith ("sky: frames ") && l.contains (", GL;"))
            frames.push_back (l.fromFirstOccurrenceOf ("sky: frames ", false, false).getIntValue());
    return frames;
}

// The live sky at 75 % with a knob moving at 60 Hz: frames at the pacing rate (the knob's
// repaints fold into the paced frames), and the knob and the sky both moving on screen.
TEST_F (FaceRuns, LiveSkyWithAMovingKnobAtSeventyFivePercent)
{
    ScratchHome home;
    writeStartSettings (home, defaultState());
    storeZoom (home, 0.75);
    {
        const auto file = home.config().getChildFile ("Pellomar/Solvane/GL.settings");
        juce::PropertiesFile props (file, xmlOptions());
        props.setValue ("mode", "live");
        ASSERT_TRUE (props.save());
    }
    const auto errors = juce::File::createTempFile ("sky-log");
    ProgramRun run (home, true,
                    ProgramRun::Options { errors, { "SOLVANE_SKY_LOG=1", "SOLVANE_PERF_KNOB_HZ=60", "SOLVANE_PERF_KNOB_MOVE=1" }, "1920x1200x24" });
    const auto pid = start (run);
    ASSERT_GT (pid, 0);
    Geometry g;
    const auto window = mainWindow (pid, g);
    ASSERT_FALSE (window.empty());
    const auto until = Clock::now() + 20s;
    while (glFrames (errors).size() < 2 && Clock::now() < until)
        std::this_thread::sleep_for (100ms);
    const auto first = screenshot (pid, "window-75-live-knob-1");
    std::this_thread::sleep_for (700ms);
    const auto second = screenshot (pid, "window-75-live-knob-2");
    while (glFrames (errors).size() < 4 && Clock::now() < until)
        std::this_thread::sleep_for (100ms);
    const auto frames = glFrames (errors);
    ASSERT_GE (frames.size(), 3u) << errors.loadFileAsString();
    // 30 ticks between lines, at most one frame a tick (a repaint of its own would give 60).
    for (size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_GT (frames[i], frames[i - 1]) << "the sky draws";
        EXPECT_LE (frames[i] - frames[i - 1], 31) << "frames beyond the pacing";
    }

    ASSERT_TRUE (first.isValid() && second.isValid());
    g = geometryOf (pid, window);
    const int border = (g.width - 1020) / 2;
    const int top = g.height - 574 - border;
    const juce::Rectangle<int> sky (g.x + border + 15, g.y + top + 60, 990, 330);
    const juce::Rectangle<int> knob (g.x + border + 292, g.y + top + 460, 60, 60); // "amount"
    EXPECT_GT (difference (first, second, sky), 0.05) << "the sky moves";
    EXPECT_GT (difference (first, second, knob), 0.05) << "the knob moves";
    quit (run, pid);
    errors.deleteFile();
}
} // namespace
} // namespace solvane::tests
