// The GPU host: its frame arithmetic and pacing rules, and a trivial scene in a real window
// under Xvfb (Mesa's llvmpipe): drawn in mode "live", refused as a software renderer otherwise,
// each forced failure of the context ending in a fall-back, no frames while the window is
// covered, and a scene stuck in its render left behind by the destructor and recorded for the
// next start.
#include "sky/GpuHost.h"
#include "GpuWindow.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{

TEST (GpuHostRules, FrameOf)
{
    const struct
    {
        juce::Rectangle<float> area;
        float targetW, targetH, scale;
        GpuFrame expected;
    } cases[] = {
        { { 0, 100, 800, 300 }, 800, 600, 2.0f, { 0, 400, 1600, 600, 1600, 1200, 2.0f } },
        { { 0, 0, 800, 600 }, 800, 600, 1.0f, { 0, 0, 800, 600, 800, 600, 1.0f } },
        { { 10, 20, 100, 50 }, 200, 100, 1.25f, { 12, 38, 125, 62, 250, 125, 1.25f } }, // 12.5, 37.5, 62.5: halves to even
        { { 0, 0, 0.4f, 10 }, 10, 10, 1.0f, { 0, 0, 0, 10, 10, 10, 1.0f } },
    };
    for (const auto& c : cases)
    {
        const auto f = GpuHost::frameOf (c.area, c.targetW, c.targetH, c.scale);
        EXPECT_EQ (f.x, c.expected.x);
        EXPECT_EQ (f.y, c.expected.y);
        EXPECT_EQ (f.w, c.expected.w);
        EXPECT_EQ (f.h, c.expected.h);
        EXPECT_EQ (f.surfaceW, c.expected.surfaceW);
        EXPECT_EQ (f.surfaceH, c.expected.surfaceH);
    }
}

TEST (GpuHostRules, PacingRateAndSwitch)
{
    for (const auto& [asked, paced] : { std::pair { 0, 1 }, { 1, 1 }, { 30, 30 }, { 500, 120 }, { -5, 1 } })
        EXPECT_EQ (GpuHost::paceOf (asked), paced);
    const struct
    {
        const char* value;
        bool pacing;
    } cases[] = { { "off", false }, { "OFF", true }, { " off", true }, { "on", true }, { "", true } };
    for (const auto& c : cases)
    {
        ScopedEnvironment env ("TARNWICK_GL_PACING", c.value);
        EXPECT_EQ (GpuHost::pacingFromEnvironment(), c.pacing) << '"' << c.value << '"';
    }
    unsetenv ("TARNWICK_GL_PACING");
    EXPECT_TRUE (GpuHost::pacingFromEnvironment());
}

// Clears its viewport to a colour and counts what the host hands it.
struct ClearScene : GpuScene
{
    void created() override { ++createdCount; }
    void render (const GpuFrame& f) override
    {
        clearViewport (f, 0.9f, 0.5f, 0.1f);
        lastW = f.w;
        ++frames;
    }
    void closing() override { ++closingCount; }
    std::atomic<int> createdCount { 0 }, frames { 0 }, closingCount { 0 }, lastW { 0 };
};

struct HostWindow : GpuWindow
{
    juce::Component area;
    std::shared_ptr<ClearScene> shared = std::make_shared<ClearScene>();
    ClearScene& scene = *shared;

    HostWindow()
    {
        window.addAndMakeVisible (area);
        area.setBounds (20, 10, 160, 120);
        open();
    }
    ~HostWindow() override { host.reset(); }
};

TEST_F (HostWindow, LiveModeDrawsTheScene)
{
    unsetenv ("TARNWICK_GL_FAIL");
    makeHost ("live");
    ASSERT_TRUE (host->attach (window, shared, &area));
    EXPECT_EQ (scene.host.load(), host.get());
    waitFor ([&]
             { return host->guard.healthyNow(); },
             5000);
    EXPECT_TRUE (host->guard.healthyNow());
    EXPECT_GE (scene.frames.load(), 3);
    EXPECT_EQ (scene.createdCount.load(), 1);
    EXPECT_EQ (scene.lastW.load(), 160);
    EXPECT_TRUE (fallBacks.isEmpty());
    EXPECT_TRUE (host->context.versionText().isNotEmpty());
    host->detach();
    EXPECT_EQ (scene.closingCount.load(), 1);
    EXPECT_EQ (scene.host.load(), nullptr);
    EXPECT_EQ (host->target, nullptr);
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile file (dir.getChildFile ("GL.settings"), o);
    EXPECT_TRUE (file.getValue ("healthyRenderer").containsIgnoreCase ("llvmpipe"));
    EXPECT_EQ (file.getValue ("trialPid"), "");
}

TEST_F (HostWindow, FailuresFallBack)
{
    const struct
    {
        const char* mode;
        const char* fail; // TARNWICK_GL_FAIL
        const char* reason;
        bool whole; // the reason is the whole text (the context's messages carry no detail)
        int withinMs;
    } cases[] = {
        { "auto", "", "a software renderer: llvmpipe", false, 1000 },
        { "live", "create", "the GL context failed: the native OpenGL context could not be created", true, 500 },
        { "live", "init", "the GL context failed: the native OpenGL context could not be initialised", true, 1500 },
        { "live", "Create", "", false, 0 }, // not a forced failure: draws
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment env ("TARNWICK_GL_FAIL", c.fail);
        fallBacks.clear();
        dir.getChildFile ("GL.settings").deleteFile();
        makeHost (c.mode);
        ASSERT_TRUE (host->attach (window, shared, &area));
        if (*c.reason == 0)
        {
            waitFor ([&]
                     { return host->guard.healthyNow(); },
                     5000);
            EXPECT_TRUE (host->guard.healthyNow()) << c.fail;
            EXPECT_TRUE (fallBacks.isEmpty());
            continue;
        }
        const auto took = waitFor ([&]
                                   { return ! fallBacks.isEmpty(); },
                                   4000);
        ASSERT_EQ (fallBacks.size(), 1) << c.mode << " " << c.fail;
        EXPECT_TRUE (fallBacks[0].startsWith (c.reason)) << fallBacks[0];
        if (c.whole)
        {
            EXPECT_EQ (fallBacks[0], c.reason);
            EXPECT_TRUE (log().contains ("  " + juce::String (c.reason) + "\n")) << log();
        }
        EXPECT_LT (took, c.withinMs) << c.fail;
        EXPECT_EQ (host->target, nullptr);
        EXPECT_TRUE (log().contains (c.reason)) << log();
        // Stored for this version: the next attach in mode automatic is refused.
        host->guard.setMode (GlMode::automatic);
        EXPECT_FALSE (host->attach (window, shared, &area));
    }
}

// Run on a 16-bit screen (see CMakeLists.txt), where no 8-bit RGBA configuration exists:
// reported as a context that could not be created instead of handed to JUCE.
TEST_F (HostWindow, NoFrameBufferConfiguration)
{
    if (GlContext::hasFrameBufferConfig())
        GTEST_SKIP() << "this screen has the configuration";
    unsetenv ("TARNWICK_GL_FAIL");
    makeHost ("live");
    ASSERT_TRUE (host->attach (window, shared, &area));
    waitFor ([&]
             { return ! fallBacks.isEmpty(); },
             2000);
    EXPECT_EQ (fallBacks, juce::StringArray ("the GL context failed: the native OpenGL context could not be created"));
    EXPECT_EQ (scene.createdCount.load(), 0);
}

TEST_F (HostWindow, HungGlThreadIsLeftAttachedAndQuitIsBounded)
{
    ScopedEnvironment env ("TARNWICK_GL_FAIL", "hang");
    makeHost ("auto"); // llvmpipe is refused, but the GL thread never comes back to say so
    ASSERT_TRUE (host->attach (window, shared, &area));
    waitFor ([&]
             { return log().contains ("did not come back"); },
             4000);
    EXPECT_TRUE (log().contains ("a software renderer: llvmpipe (the GL thread did not come back)")
                 || log().contains ("no frame 3.0 s after the attach (the GL thread did not come back)"))
        << log();
    pump (300);
    EXPECT_TRUE (fallBacks.isEmpty());
    EXPECT_EQ (host->target, &window);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    host.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0);
}
// A window that the X server reports fully covered draws no frames; uncovered, it draws again.
TEST_F (HostWindow, FullyCoveredWindowDrawsNothing)
{
    unsetenv ("TARNWICK_GL_FAIL");
    makeHost ("live");
    ASSERT_TRUE (host->attach (window, shared, &area));
    ASSERT_TRUE (pumpUntil ([&]
                            { return host->guard.healthyNow(); },
                            5000));
    juce::Component cover;
    cover.setSize (300, 250);
    auto coverFrame = std::make_unique<Frame> (cover);
    pump (400);
    int frames = scene.frames;
    pump (500);
    EXPECT_LE (scene.frames - frames, 1) << "drawn while covered";
    coverFrame.reset();
    frames = scene.frames;
    EXPECT_TRUE (pumpUntil ([&]
                            { return scene.frames > frames + 3; },
                            3000));
}

// Draws until it is healthy, then blocks in its render until the process ends: a driver call
// that never returns.
struct StuckScene : ClearScene
{
    void render (const GpuFrame& f) override
    {
        if (frames < 5)
        {
            ClearScene::render (f);
            return;
        }
        entered = true;
        auto* never = new std::condition_variable(); // left to the stuck thread
        auto* mutex = new std::mutex();
        std::unique_lock<std::mutex> l (*mutex);
        never->wait (l, []
                     { return false; });
    }
    std::atomic<bool> entered { false };
};

TEST_F (HostWindow, SceneStuckInItsRenderDoesNotHoldUpTheDestructor)
{
    unsetenv ("TARNWICK_GL_FAIL");
    auto held = std::make_shared<StuckScene>(); // its thread never comes back and keeps it
    auto& stuck = *held;
    makeHost ("live");
    ASSERT_TRUE (host->attach (window, held, &area));
    ASSERT_TRUE (pumpUntil ([&]
                            { return stuck.entered.load() && host->guard.healthyNow(); },
                            5000));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    host.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    EXPECT_TRUE (log().contains (juce::String (GpuHost::kLeftBehind) + " (the GL thread did not come back)")) << log();
    EXPECT_TRUE (fallBacks.isEmpty());
    // Stored for this version: the next start in mode automatic shows the pictures.
    makeHost ("auto");
    EXPECT_FALSE (host->attach (window, shared, &area));
}
} // namespace
} // namespace solvane::tests
