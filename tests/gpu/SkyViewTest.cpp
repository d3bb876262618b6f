// The live sky view: its slow-GPU rule, its still picture while OpenGL does not draw, its
// refusals, and the sky drawn by the renderer in a small real window under Xvfb.
#include "sky/SkyView.h"
#include "GpuWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace solvane::sky;

namespace
{
using tarnwick::appkit::GlMode;

TEST (SkyViewRules, SlowGpu)
{
    const struct
    {
        std::vector<std::pair<float, double>> frames; // median ms, time s
        const char* refusal;                          // of the last frame; "" none
    } cases[] = {
        { { { 25.0f, 0.0 }, { 25.0f, 10.0 }, { 25.0f, 20.0 } }, "" },
        { { { 26.0f, 1.0 }, { 26.0f, 6.0 } }, "" },
        { { { 26.0f, 1.0 }, { 26.0f, 6.0 }, { 26.0f, 6.01 } }, "this GPU is too slow for it (26.000000 ms a frame)" },
        { { { 40.0f, 1.0 }, { -1.0f, 4.0 }, { 40.0f, 5.0 }, { 40.0f, 9.0 } }, "" }, // an unmeasured frame starts over
        { { { 30.0f, 1.0 }, { 20.0f, 3.0 }, { 30.5f, 4.0 }, { 30.5f, 9.5 } }, "this GPU is too slow for it (30.500000 ms a frame)" },
    };
    for (const auto& c : cases)
    {
        SkyView view ("test");
        juce::String last;
        for (const auto& [ms, t] : c.frames)
            last = view.slowStep (ms, t);
        EXPECT_EQ (last, c.refusal);
    }
}

TEST (SkyViewRules, StillAndRefusals)
{
    SkyView view ("test");
    view.setBounds (0, 0, 160, 90);
    ASSERT_TRUE (view.still.isValid());
    juce::Image shot (juce::Image::ARGB, 160, 90, true);
    {
        juce::Graphics g (shot);
        view.paint (g);
    }
    EXPECT_EQ (shot.getPixelAt (80, 45).getAlpha(), 255);
    EXPECT_NE (shot.getPixelAt (80, 45).getARGB(), SkyView::kNoStill);

    view.still = {};
    {
        juce::Graphics g (shot);
        view.paint (g);
    }
    EXPECT_EQ (shot.getPixelAt (10, 10).getARGB(), SkyView::kNoStill);

    EXPECT_EQ (view.refusal(), "");
    view.letGo ("the pictures could not be read");
    view.refuseWith ("a second reason");
    EXPECT_EQ (view.refusal(), "the pictures could not be read");
    pump();
}

struct SkyWindow : GpuWindow
{
    SkyView view { "Solvane Test" };

    SkyWindow()
    {
        window.addAndMakeVisible (view);
        view.setBounds (0, 0, 200, 112);
        open();
    }
    ~SkyWindow() override { host.reset(); }
};

TEST_F (SkyWindow, DrawsTheLiveSky)
{
    makeHost ("live");
    view.setWeather ([]
                     { return Weather { { 0.2f, 0.3f, 0.1f, 0.0f }, false }; });
    ASSERT_TRUE (host->attach (window, view.scene(), &view));
    waitFor ([&]
             { return view.frames.load() >= 10; },
             8000);
    EXPECT_GE (view.frames.load(), 10);
    EXPECT_EQ (view.refusal(), "");
    EXPECT_TRUE (fallBacks.isEmpty());
    EXPECT_TRUE (host->guard.healthyNow());
    EXPECT_FLOAT_EQ (view.scale.load(), 1.0f);
    // While GL draws the view paints nothing over it.
    juce::Image shot (juce::Image::ARGB, 200, 112, true);
    {
        juce::Graphics g (shot);
        view.paint (g);
    }
    EXPECT_EQ (shot.getPixelAt (100, 50).getAlpha(), 0);
}

TEST_F (SkyWindow, SpoiledShadersFallBack)
{
    makeHost ("live");
    view.spoil = true;
    ASSERT_TRUE (host->attach (window, view.scene(), &view));
    waitFor ([&]
             { return ! fallBacks.isEmpty(); },
             4000);
    ASSERT_EQ (fallBacks.size(), 1);
    EXPECT_TRUE (fallBacks[0].startsWith (juce::String::fromUTF8 ("its shader did not build \xe2\x80\x94 "))) << fallBacks[0];
    EXPECT_EQ (view.refusal(), fallBacks[0]);
    EXPECT_EQ (view.frames.load(), 0);
    EXPECT_EQ (host->target, nullptr);
    // Stored: in mode automatic the next start does not try OpenGL.
    host->guard.setMode (GlMode::automatic);
    EXPECT_FALSE (host->guard.mayUseGl());
}
} // namespace
} // namespace solvane::tests
