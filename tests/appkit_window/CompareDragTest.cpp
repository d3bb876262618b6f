// The compare cell in a real window under Xvfb, driven with xdotool: clicks, right-clicks
// and register drags must reach the cell's actions as a person would make them.
#include "appkit/CompareCell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace solvane::tests
{
using namespace tarnwick::appkit::chrome;

namespace
{
// JUCE installs its X error handlers only when it runs as an application; without them the
// first X error (a bare Xvfb has no window manager's atoms) ends the program. Nothing calls
// this factory: it only marks the program as one.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
[[maybe_unused]] const bool kMarkedAsApplication = (juce::JUCEApplicationBase::createInstance = &noApplication, true);

bool have (const char* tool)
{
    return std::system ((std::string ("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The gestures run on a thread of their own while the message thread runs the window.
void pause (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

// One xdotool command, then time for the window to take its events.
void xdo (const juce::String& args)
{
    std::system (("xdotool " + args + " >/dev/null 2>&1").toRawUTF8());
    pause (80);
}

struct Window : juce::DocumentWindow
{
    Window()
        : juce::DocumentWindow ("compare", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        cell.actions.select = [this] (int r)
        { note ("select " + juce::String (r)); };
        cell.actions.copy = [this] (int from, int to)
        { note ("copy " + juce::String (from) + " " + juce::String (to)); };
        cell.actions.undo = [this]
        { note ("undo"); };
        cell.actions.redo = [this]
        { note ("redo"); };
        cell.actions.menu = [this] (int r)
        { note ("menu " + juce::String (r)); };
        cell.setSize (CompareCell::widthFor (4), 30);
        setContentNonOwned (&cell, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void note (const juce::String& call)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.add (call);
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto taken = calls;
        calls.clear();
        return taken;
    }

    CompareCell cell { 4, {} };

private:
    std::mutex mutex;
    juce::StringArray calls;
};

// The centre of register i on the screen (the window sits at the origin).
int letterX (int i)
{
    return 56 + 26 * i + 13;
}

// Presses `button` at register `from`, moves across to `to` in small steps and lets go.
void drag (int button, int fromX, int toX)
{
    xdo ("mousemove " + juce::String (fromX) + " 15 mousedown " + juce::String (button));
    const int steps = 6;
    for (int s = 1; s <= steps; ++s)
        xdo ("mousemove " + juce::String (fromX + (toX - fromX) * s / steps) + " 15");
    xdo ("mouseup " + juce::String (button));
}
} // namespace

TEST (CompareCellWindow, GesturesReachTheActions)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! have ("xdotool"))
        GTEST_SKIP() << "needs a display (run under xvfb-run) and xdotool";

    Window window;

    struct Case
    {
        const char* what;
        std::function<void()> gesture;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "click", []
          { xdo ("mousemove " + juce::String (letterX (0)) + " 15 click 1"); },
          { "select 0" } },
        { "a press that moves less than 7 pixels is a click",
          []
          { xdo ("mousemove " + juce::String (letterX (1)) + " 15 mousedown 1 mousemove " + juce::String (letterX (1) + 4) + " 15 mouseup 1"); },
          { "select 1" } },
        { "right-click opens the menu only", []
          { xdo ("mousemove " + juce::String (letterX (0)) + " 15 click 3"); },
          { "menu 0" } },
        { "drag A onto C copies", []
          { drag (1, letterX (0), letterX (2)); },
          { "copy 0 2" } },
        { "drag D onto A copies", []
          { drag (1, letterX (3), letterX (0)); },
          { "copy 3 0" } },
        { "a right-button drag does not drag", []
          { drag (3, letterX (0), letterX (2)); },
          { "menu 0" } },
        { "a drag that comes back to its own register does nothing",
          []
          {
              xdo ("mousemove " + juce::String (letterX (2)) + " 15 mousedown 1");
              for (int dx : { -3, -6, -9, -12, 0 })
                  xdo ("mousemove " + juce::String (letterX (2) + dx) + " 15");
              xdo ("mouseup 1");
          },
          {} },
        { "the arrows", []
          { xdo ("mousemove 11 15 click 1 mousemove 33 15 click 1"); },
          { "undo", "redo" } },
    };
    std::vector<juce::StringArray> got (std::size (cases));
    std::thread driver ([&]
                        {
                            pause (500);
                            for (size_t i = 0; i < std::size (cases); ++i)
                            {
                                window.take();
                                cases[i].gesture();
                                xdo ("mousemove 300 300");
                                pause (300);
                                got[i] = window.take();
                            }
                            juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
    driver.join();

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (got[i], cases[i].expected) << cases[i].what << ": got " << got[i].joinIntoString (", ");
}
} // namespace solvane::tests
