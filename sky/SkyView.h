#pragma once
// The live sky: a component that fills the face and a GPU scene that the host draws with
// OpenGL on the GL thread. Each frame steps the sky's scene from the climate and the weather
// and hands it to the renderer. It refuses OpenGL (so the guard falls back) when the GL runs no
// shaders, when its shaders do not build, or when the GPU stays too slow; while OpenGL does not
// draw it, the component paints a still picture.
#include "sky/GpuHost.h"
#include "sky/Scene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace solvane::sky
{
class SkyView : public juce::Component
{
public:
    explicit SkyView (juce::String name);
    ~SkyView() override;

    void setClimate (const Climate& climate);
    void setWeather (std::function<Weather()> weather);
    juce::String refusal() const;
    // Shows the still picture with a reason, on a view that is not attached.
    void letGo (const juce::String& reason);
    // Any thread: only the first refusal counts.
    void refuseWith (const juce::String& reason);

    void paint (juce::Graphics&) override;

    // What the GPU host draws on the GL thread: the scene, its renderer and what crosses
    // threads. The GL thread co-owns it, so that one left behind in the driver at a detach
    // still finds it when its call returns, after the view has gone.
    std::shared_ptr<tarnwick::appkit::GpuScene> scene() const;

    // The slow-GPU rule on one frame's median GPU time (ms, -1 unmeasured) at a time (s);
    // returns the refusal text when it trips, else an empty text.
    juce::String slowStep (float medianMs, double time);

    // The craft's flight schedule, for a view that is not drawing (the GL thread steps it).
    const CraftSky& craft() const;

    // The still picture, decoded once.
    static juce::Image stillPicture();

    static constexpr float kSlowMs = 25.0f;
    static constexpr double kSlowSeconds = 5.0;
    static constexpr juce::uint32 kNoStill = 0xFF0B0D22;

    const juce::String name;
    juce::Image still;

private:
    class Gl;
    std::shared_ptr<Gl> gl;

public:
    // The GL side's figures and switch, shared with it.
    std::atomic<bool>& spoil;
    std::atomic<int>& frames;
    std::atomic<float>& gpuMs;
    std::atomic<float>& scale;
};
} // namespace solvane::sky
