#pragma once
// Draws one OpenGL scene on a JUCE component: owns the context and the guard, hands each frame
// to the scene on the GL thread, paces the repaints with a timer of its own on the message
// thread, and, whenever the guard gives OpenGL up, detaches, repaints the target and tells its
// owner through onFallBack.
#include "sky/GlContext.h"
#include "sky/GlGuard.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarnwick::appkit
{
class GpuHost;

// One frame as the scene sees it: the viewport in device pixels (y from the bottom, as OpenGL
// counts), the target's size in device pixels, the rendering scale, the seconds since the
// previous frame (0..0.1) and the clock in seconds.
struct GpuFrame
{
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t surfaceW = 0, surfaceH = 0;
    float scale = 1.0f;
    float dt = 0.0f;
    double time = 0.0;
};

class GpuScene
{
public:
    virtual ~GpuScene() = default;
    virtual void created() = 0;
    virtual void render (const GpuFrame& frame) = 0;
    virtual void closing() = 0;
    virtual bool needsFrame() const { return true; }
    // Why the scene refuses OpenGL (empty while it does not); the host asks after each of the
    // scene's GL callbacks and gives OpenGL up on a refusal.
    virtual juce::String refusal() const { return {}; }

    // Set by the host while attached (message thread).
    std::atomic<GpuHost*> host { nullptr };
};

class GpuHost : private juce::Timer
{
public:
    // The guard's options, then the clear colour of every frame and the pacing rate in Hz.
    struct Options : GlGuard::Options
    {
        juce::Colour clear;
        int fps = 30;
    };

    explicit GpuHost (Options options);
    ~GpuHost() override;

    // Returns false, with nothing attached, when the guard does not allow OpenGL. The GL thread
    // co-owns the scene: one left behind in the driver by a detach finds it when its call
    // returns.
    bool attach (juce::Component& target, std::shared_ptr<GpuScene> scene, juce::Component* area = nullptr);
    void detach();

    std::function<void (const juce::String&)> onFallBack;
    std::function<void()> onTick;

    // The frame's viewport and target size from an area in logical units (y down) and a scale.
    static GpuFrame frameOf (juce::Rectangle<float> area, float targetW, float targetH, float scale);
    // The pacing rate for a requested one.
    static int paceOf (int fps) { return juce::jlimit (1, 120, fps); }
    // Whether TARNWICK_GL_PACING (unset or any other value than exactly "off") paces.
    static bool pacingFromEnvironment();

    // The fall-back recorded when the context had to leave its render thread behind.
    static constexpr const char* kLeftBehind = "a GL call that did not return at the detach";

    // OpenGL refused or failed for the current attachment (or the last one, until the next
    // attach).
    bool failedNow() const;

    Options options;
    const bool pacing;
    GlGuard guard;
    GlContext context;
    juce::Component* target = nullptr;
    juce::Component* area = nullptr;
    std::shared_ptr<GpuScene> scene;

    // One pacing tick.
    void tick() { timerCallback(); }

private:
    class GlSide;

    void timerCallback() override;
    void refreshView();
    bool visible();
    void fellBack (const juce::String& reason, bool stuck);
    void threadLeftBehind();

    // The renderer of the current attachment, which its render thread co-owns.
    std::shared_ptr<GlSide> side;
    bool failedBefore = false; // of the last attachment, until the next attach
};
} // namespace tarnwick::appkit
