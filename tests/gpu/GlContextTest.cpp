// The OpenGL context's own frames in a small real window under Xvfb: component repaints folded
// into the next triggered frame (or each one drawn, with coalescing off), the scene drawn while
// the message thread is busy, and a detach that does not wait for a render thread stuck in
// its renderer.
#include "sky/GlContext.h"
#include "GpuWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
// Clears the frame and counts its calls.
struct CountingRenderer : juce::OpenGLRenderer
{
    void newOpenGLContextCreated() override { ++created; }
    void renderOpenGL() override
    {
        juce::OpenGLHelpers::clear (juce::Colours::darkblue);
        ++renders;
    }
    void openGLContextClosing() override { ++closing; }
    std::atomic<int> created { 0 }, renders { 0 }, closing { 0 };
};

// A component that counts its paints (made on the render thread, under the message lock).
struct Counting : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::orange);
        ++paints;
    }
    std::atomic<int> paints { 0 };
};

struct ContextWindow : GpuWindow
{
    Counting child;
    CountingRenderer renderer;
    GlContext context;

    ContextWindow()
    {
        window.addAndMakeVisible (child);
        child.setBounds (20, 20, 40, 30);
        open();
    }
    ~ContextWindow() override { context.detach(); }

    // Attaches with both flags set as asked and waits for a first frame with the components.
    void attach (bool flags)
    {
        context.setPreferredVersion (3, 2);
        context.setRenderer (&renderer);
        context.setCoalesceComponentRepaints (flags);
        context.setRenderWithoutMessageLock (flags);
        context.attachTo (window);
        context.triggerRepaint();
        ASSERT_TRUE (pumpUntil ([&]
                                { return context.framesDrawn() > 0 && child.paints > 0; },
                                5000));
        pump (50);
    }
};

TEST_F (ContextWindow, RepaintsWaitForTheNextTriggeredFrame)
{
    attach (true);
    const int frames = context.framesDrawn(), paints = child.paints;
    for (int i = 0; i < 100; ++i)
    {
        child.repaint();
        pump (1);
    }
    pump (200);
    EXPECT_EQ (context.framesDrawn(), frames);
    EXPECT_EQ (child.paints.load(), paints);
    EXPECT_TRUE (context.hasPendingComponentPaint());

    context.triggerRepaint();
    ASSERT_TRUE (pumpUntil ([&]
                            { return context.framesDrawn() > frames; },
                            5000));
    pump (100);
    EXPECT_EQ (context.framesDrawn(), frames + 1);
    EXPECT_EQ (child.paints.load(), paints + 1);
    EXPECT_FALSE (context.hasPendingComponentPaint());
}

TEST_F (ContextWindow, WithoutCoalescingEveryRepaintDraws)
{
    attach (false);
    for (int i = 0; i < 10; ++i)
    {
        const int frames = context.framesDrawn(), paints = child.paints;
        child.repaint();
        EXPECT_TRUE (pumpUntil ([&]
                                { return context.framesDrawn() > frames && child.paints > paints; },
                                5000))
            << "repaint " << i;
    }
}

// Asks for frames from a thread of its own while the message thread is held busy.
void busyMessageThread (GlContext& context, int ms)
{
    std::atomic<bool> done { false };
    std::thread ticks ([&]
                       {
                           while (! done)
                           {
                               context.triggerRepaint();
                               std::this_thread::sleep_for (std::chrono::milliseconds (10));
                           } });
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    done = true;
    ticks.join();
}

TEST_F (ContextWindow, TheSceneGoesOnWhileTheMessageThreadIsBusy)
{
    attach (true);
    // No component paint waiting: frames are drawn and shown without the message thread.
    int renders = renderer.renders, frames = context.framesDrawn();
    busyMessageThread (context, 500);
    EXPECT_GE (renderer.renders - renders, 5);
    EXPECT_GE (context.framesDrawn() - frames, 5);

    // A paint waiting: the scene is still drawn, but no frame is shown without the components,
    // and the paint lands once the message thread is free.
    pump (50);
    child.repaint();
    renders = renderer.renders;
    frames = context.framesDrawn();
    const int paints = child.paints;
    busyMessageThread (context, 500);
    EXPECT_GE (renderer.renders - renders, 5);
    EXPECT_EQ (context.framesDrawn(), frames);
    EXPECT_EQ (child.paints.load(), paints);
    context.triggerRepaint();
    EXPECT_TRUE (pumpUntil ([&]
                            { return child.paints > paints && context.framesDrawn() > frames; },
                            5000));
}

// Blocks in its renderer until the process ends: a driver call that never returns.
struct StuckRenderer : juce::OpenGLRenderer
{
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable never;
    };
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override
    {
        entered = true;
        auto* gate = new Gate(); // left to the stuck thread
        std::unique_lock<std::mutex> l (gate->mutex);
        gate->never.wait (l, []
                          { return false; });
    }
    void openGLContextClosing() override {}
    std::atomic<bool> entered { false };
};

TEST_F (ContextWindow, DetachLeavesAStuckRenderThreadBehind)
{
    static StuckRenderer stuck; // outlives the test: its thread never comes back
    context.setRenderer (&stuck);
    // With the lock taken before the scene, a stuck scene would hold the message thread too.
    context.setRenderWithoutMessageLock (true);
    context.attachTo (window);
    context.triggerRepaint();
    ASSERT_TRUE (pumpUntil ([&]
                            { return stuck.entered.load(); },
                            5000));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    context.detach();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    EXPECT_FALSE (context.isAttached());
    EXPECT_EQ (window.getCachedComponentImage(), nullptr);

    // The window is the peer's again, and a new attachment draws with a context of its own.
    context.setRenderer (&renderer);
    context.attachTo (window);
    context.triggerRepaint();
    EXPECT_TRUE (pumpUntil ([&]
                            { return renderer.renders > 0; },
                            5000));
}
} // namespace
} // namespace solvane::tests
