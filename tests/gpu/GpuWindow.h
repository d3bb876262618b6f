#pragma once
// A small real window under Xvfb and a GPU host on it, with the folder of its guard's files
// and the fall-backs it reported.
#include "sky/GpuHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace solvane::tests
{
using namespace tarnwick::appkit;

// Clears a frame's viewport to a colour (GL thread, inside the scene's render).
inline void clearViewport (const GpuFrame& f, float r, float g, float b)
{
    using namespace juce::gl;
    glEnable (GL_SCISSOR_TEST);
    glScissor (f.x, f.y, f.w, f.h);
    glClearColor (r, g, b, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glDisable (GL_SCISSOR_TEST);
}

// Holds a GL callback until the test opens it: a driver call that comes back late.
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> l (mutex);
        opened.wait (l, [this]
                     { return isOpen; });
    }
    void open()
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            isOpen = true;
        }
        opened.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
};

struct Frame : juce::DocumentWindow
{
    explicit Frame (juce::Component& content)
        : juce::DocumentWindow ("gpu", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&content, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }
};

struct GpuWindow : ::testing::Test
{
    juce::TemporaryFile tmp;
    juce::File dir = tmp.getFile();
    juce::Component window;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<GpuHost> host;
    juce::StringArray fallBacks;

    GpuWindow()
    {
        dir.createDirectory();
        window.setOpaque (true);
        window.setSize (200, 150);
    }
    ~GpuWindow() override
    {
        host.reset();
        frame.reset();
        dir.deleteRecursively();
    }

    void open()
    {
        frame = std::make_unique<Frame> (window);
        pump (100);
    }

    void makeHost (const char* mode)
    {
        host.reset();
        host = std::make_unique<GpuHost> (
            GpuHost::Options { { "Pellomar", "Solvane", "0.1.4", dir, 3, 3000 }, juce::Colours::black, 30 });
        host->guard.setMode (juce::String (mode) == "live" ? GlMode::live : GlMode::automatic);
        host->onFallBack = [this] (const juce::String& r)
        { fallBacks.add (r); };
    }

    // Pumps the message loop until the condition holds or the time is up; the time it took.
    template<typename Fn>
    double waitFor (Fn&& done, int ms)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! done() && juce::Time::getMillisecondCounterHiRes() - start < ms)
            pump (10);
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    juce::String log() const { return dir.getChildFile ("GL.log").loadFileAsString(); }
};
} // namespace solvane::tests
