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
// Whether the context that the driver made meets the version asked for; a context that does
// not is reported with the plain "could not be initialised" message.
TEST (GlContextRules, VersionMet)
{
    constexpr int kCore = 1; // GL_CONTEXT_CORE_PROFILE_BIT
    const struct
    {
        const char* version;
        int mask;
        juce::OpenGLContext::OpenGLVersion wanted;
        bool met;
    } cases[] = {
        { "4.5 (Core Profile) Mesa 22.3.6", kCore, juce::OpenGLContext::openGL3_2, true },
        { "3.2", kCore, juce::OpenGLContext::openGL3_2, true },
        { "3.1 Mesa 22.3.6", kCore, juce::OpenGLContext::openGL3_2, false },
        { "3.3", 0, juce::OpenGLContext::openGL3_2, false }, // no core profile
        { "", kCore, juce::OpenGLContext::openGL3_2, false },
        { "4", kCore, juce::OpenGLContext::openGL3_2, false },
        { "4.0", kCore, juce::OpenGLContext::openGL4_1, false },
        { "2.1 Mesa", 0, juce::OpenGLContext::defaultGLVersion, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GlContext::meets (c.version, c.mask, c.wanted), c.met) << '"' << c.version << '"';
    EXPECT_STREQ (GlContext::kNotInitialised, "the native OpenGL context could not be initialised");
}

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
    std::shared_ptr<CountingRenderer> shared = std::make_shared<CountingRenderer>();
    CountingRenderer& renderer = *shared;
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
        context.setRenderer (shared);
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

// Blocks in its renderer until the test opens the gate: a driver call that comes back late.
struct StuckRenderer : juce::OpenGLRenderer
{
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override
    {
        entered = true;
        gate->wait();
        returned = true;
    }
    void openGLContextClosing() override {}
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::atomic<bool> entered { false }, returned { false };
};

TEST_F (ContextWindow, DetachLeavesAStuckRenderThreadBehind)
{
    auto held = std::make_shared<StuckRenderer>(); // its thread keeps it while it is out
    auto& stuck = *held;
    const auto gate = stuck.gate;
    context.setRenderer (held);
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
    EXPECT_TRUE (context.leftThreadBehind());
    EXPECT_EQ (window.getCachedComponentImage(), nullptr);

    // The window is the peer's again. A new attachment draws nothing while the thread left
    // behind may still be in the callbacks, and draws once that has come back.
    const std::weak_ptr<StuckRenderer> gone = held;
    held.reset();
    context.setRenderer (shared);
    context.attachTo (window);
    EXPECT_FALSE (context.leftThreadBehind());
    context.triggerRepaint();
    pump (600);
    EXPECT_EQ (renderer.renders.load(), 0);
    gate->open();
    EXPECT_TRUE (pumpUntil ([&]
                            { return gone.expired(); },
                            5000))
        << "the late thread let go of its renderer";
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                context.triggerRepaint();
                                return renderer.renders > 0; },
                            5000));
}
} // namespace
} // namespace solvane::tests
