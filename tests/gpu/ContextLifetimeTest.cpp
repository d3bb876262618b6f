// The lifetimes around the GL thread, in a small real window under Xvfb:
// - a scene call that comes back after the detach gave up on it touches only what the thread
//   co-owns, and the thread then ends and lets go of it;
// - a hide or a removal from the desktop stops the thread before the window goes (no X error),
//   and a thread left behind there is recorded and keeps any other out of the callbacks;
// - a failure met inside the target's movement callbacks is reported after they returned.
// The program gpu_asan_tests runs these once more under AddressSanitizer.
#include "GpuWindow.h"
#include "XErrors.h"
#include "sky/GpuHost.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
// What a held scene counts; the test keeps it after the scene has gone.
struct Counts
{
    std::atomic<int> created { 0 }, frames { 0 }, closing { 0 }, running { 0 }, most { 0 };
    std::atomic<bool> entered { false }, returned { false };
};

// Clears its viewport and holds one of its callbacks at a gate: in `created` (the shaders of a
// slow driver) or in a `render` after a few frames.
struct HeldScene : GpuScene
{
    enum class Hold
    {
        kNothing,
        kCreated,
        kRender
    };

    HeldScene (Hold h, std::shared_ptr<Gate> g, std::shared_ptr<Counts> c)
        : hold (h),
          gate (std::move (g)),
          counts (std::move (c))
    {
    }

    void created() override
    {
        const In in (*counts);
        ++counts->created;
        if (hold == Hold::kCreated)
            wait();
    }
    void render (const GpuFrame& f) override
    {
        const In in (*counts);
        clearViewport (f, 0.2f, 0.6f, 0.3f);
        if (++counts->frames > 5 && hold == Hold::kRender)
            wait();
    }
    void closing() override
    {
        const In in (*counts);
        ++counts->closing;
    }

private:
    // Counts the scene's callbacks in progress and the most at once.
    struct In
    {
        explicit In (Counts& c)
            : counts (c)
        {
            const int now = ++counts.running;
            int most = counts.most;
            while (now > most && ! counts.most.compare_exchange_weak (most, now))
            {
            }
        }
        ~In() { --counts.running; }
        Counts& counts;
    };

    void wait()
    {
        if (counts->returned)
            return;
        counts->entered = true;
        gate->wait();
        counts->returned = true;
    }

    const Hold hold;
    const std::shared_ptr<Gate> gate;
    const std::shared_ptr<Counts> counts;
};

struct LifetimeWindow : GpuWindow
{
    juce::Component area;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();

    LifetimeWindow()
    {
        window.addAndMakeVisible (area);
        area.setBounds (20, 10, 160, 120);
        open();
    }
    ~LifetimeWindow() override
    {
        gate->open();
        host.reset();
    }

    std::shared_ptr<HeldScene> scene (HeldScene::Hold hold) { return std::make_shared<HeldScene> (hold, gate, counts); }

    juce::String leftBehindRecord() const
    {
        return juce::String (GpuHost::kLeftBehind) + " (the GL thread did not come back)";
    }
};

TEST_F (LifetimeWindow, ACallThatReturnsAfterTheDetachTouchesOnlyWhatItCoOwns)
{
    unsetenv ("TARNWICK_GL_FAIL");
    for (const auto hold : { HeldScene::Hold::kCreated, HeldScene::Hold::kRender })
    {
        const auto label = hold == HeldScene::Hold::kCreated ? "created" : "render";
        gate = std::make_shared<Gate>();
        counts = std::make_shared<Counts>();
        dir.getChildFile ("GL.settings").deleteFile();
        makeHost ("live");
        auto held = scene (hold);
        const std::weak_ptr<HeldScene> gone = held;
        ASSERT_TRUE (host->attach (window, std::move (held), &area)) << label;
        ASSERT_TRUE (pumpUntil ([&]
                                { return counts->entered.load(); },
                                5000))
            << label;
        const int frames = counts->frames;

        // The editor closes: the host goes (giving up on the thread), and so does the scene's
        // owner. The thread still holds the scene.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        host.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0) << label;
        EXPECT_TRUE (log().contains (leftBehindRecord())) << label << ": " << log();
        EXPECT_FALSE (gone.expired()) << label;

        // The driver comes back: the thread ends without another scene call and lets go.
        gate->open();
        EXPECT_TRUE (pumpUntil ([&]
                                { return gone.expired(); },
                                5000))
            << label;
        EXPECT_TRUE (counts->returned.load()) << label;
        EXPECT_EQ (counts->frames.load(), frames) << label;
        EXPECT_EQ (counts->closing.load(), 0) << label;
        EXPECT_EQ (counts->created.load(), 1) << label;
    }
}

TEST_F (LifetimeWindow, AThreadLeftBehindByAHideOrAPeerChangeIsRecordedAndAlone)
{
    unsetenv ("TARNWICK_GL_FAIL");
    for (const bool offTheDesktop : { false, true })
    {
        const auto label = offTheDesktop ? "off the desktop" : "hidden";
        gate = std::make_shared<Gate>();
        counts = std::make_shared<Counts>();
        fallBacks.clear();
        dir.getChildFile ("GL.settings").deleteFile();
        dir.getChildFile ("GL.log").deleteFile();
        makeHost ("live");
        auto held = scene (HeldScene::Hold::kRender);
        const std::weak_ptr<HeldScene> gone = held;
        ASSERT_TRUE (host->attach (window, std::move (held), &area)) << label;
        ASSERT_TRUE (pumpUntil ([&]
                                { return counts->entered.load() && host->guard.healthyNow(); },
                                5000))
            << label;

        // Stopping waits a bounded time for the stuck thread, then leaves it behind.
        if (offTheDesktop)
            frame->removeFromDesktop();
        else
            window.setVisible (false);
        pump (50);
        if (offTheDesktop)
            frame->addToDesktop();
        else
            window.setVisible (true);

        EXPECT_TRUE (pumpUntil ([&]
                                { return ! fallBacks.isEmpty(); },
                                3000))
            << label;
        EXPECT_EQ (fallBacks, juce::StringArray (GpuHost::kLeftBehind)) << label;
        EXPECT_TRUE (log().contains (leftBehindRecord())) << label << ": " << log();
        EXPECT_EQ (host->target, nullptr) << label;
        EXPECT_EQ (counts->created.load(), 1) << label << ": a second thread made the scene again";
        EXPECT_EQ (counts->most.load(), 1) << label;

        gate->open();
        host.reset();
        EXPECT_TRUE (pumpUntil ([&]
                                { return gone.expired(); },
                                5000))
            << label;
        EXPECT_EQ (counts->most.load(), 1) << label;
        if (offTheDesktop)
        {
            frame->setVisible (true);
            pump (100);
        }
    }
}

// JUCE releases the cached image before the peer's window is destroyed: the render thread and
// its window go first, so nothing is drawn into a destroyed drawable, and the sky comes back
// with the peer.
TEST_F (LifetimeWindow, OffTheDesktopWhileFramesRunNoXError)
{
    unsetenv ("TARNWICK_GL_FAIL");
    makeHost ("live");
    ASSERT_TRUE (host->attach (window, scene (HeldScene::Hold::kNothing), &area));
    ASSERT_TRUE (pumpUntil ([&]
                            { return host->guard.healthyNow(); },
                            5000));
    const XErrorCount x;
    for (int round = 0; round < 3; ++round)
    {
        pump (100);
        frame->removeFromDesktop();
        pump (300);
        EXPECT_EQ (x.errors(), 0) << "round " << round << ", request " << x.lastRequest();
        const int frames = counts->frames;
        frame->addToDesktop();
        frame->setVisible (true);
        EXPECT_TRUE (pumpUntil ([&]
                                { return counts->frames > frames + 3; },
                                5000))
            << "round " << round;
    }
    EXPECT_EQ (x.errors(), 0) << "request " << x.lastRequest();
    EXPECT_TRUE (fallBacks.isEmpty());
    EXPECT_EQ (counts->most.load(), 1);
}

// A target added to a showing parent starts the context inside JUCE's hierarchy callback;
// when its window cannot be made there, the failure detaches without deleting the watcher that
// JUCE is still inside, and is reported on the next turn of the loop.
TEST_F (LifetimeWindow, AFailureInsideThePeerChangeIsReportedAfterIt)
{
    unsetenv ("TARNWICK_GL_FAIL");
    for (int round = 0; round < 2; ++round)
    {
        GlContext context;
        juce::StringArray failures;
        context.onFailure = [&] (const juce::String& message)
        { failures.add (message); };
        context.setPreferredVersion (3, 2);
        juce::Component target;
        target.setSize (100, 80);
        context.attachTo (target); // no peer yet: nothing starts
        {
            ScopedEnvironment env ("TARNWICK_GL_FAIL", "create");
            window.addAndMakeVisible (target);
            EXPECT_TRUE (context.hasFailed());
            EXPECT_TRUE (failures.isEmpty()) << "reported inside the callback";
        }
        EXPECT_TRUE (pumpUntil ([&]
                                { return ! failures.isEmpty(); },
                                2000));
        EXPECT_EQ (failures, juce::StringArray (GlContext::kNotCreated));
        EXPECT_FALSE (context.isAttached());
        // Moving and hiding the failed target attaches nothing again.
        target.setBounds (5, 5, 90, 70);
        target.setVisible (false);
        target.setVisible (true);
        pump (50);
        EXPECT_EQ (failures.size(), 1);
        window.removeChildComponent (&target);
    }
}
} // namespace
} // namespace solvane::tests
