/*
 * Runs a scene's callbacks on the GL thread while a message-thread timer decides when to draw.
 * attach asks the guard, sets the pointers and starts the context; each tick measures the area
 * under viewLock and may request a repaint, and renderAt copies the measures, builds a GpuFrame
 * and counts it for the guard. The flags created and failed gate the drawing, so a refused context
 * shows only the clear colour. The destructor, a new attach and a fall-back that is not stuck go
 * through detach.
 */
#include "sky/GpuHost.h"

#include <cmath>
#include <cstdlib>

namespace tarnwick::appkit
{
using namespace juce::gl;

namespace
{
// Nearest integer, halves to even.
int32_t nearest (double v)
{
    return static_cast<int32_t> (std::nearbyint (v));
}

// Counts a GL callback in progress for the guard.
struct InCallback
{
    explicit InCallback (std::atomic<int>& c)
        : count (c)
    {
        ++count;
    }
    // Runs on early returns and exceptions too, so the count falls back whenever a callback ends.
    ~InCallback() { --count; }
    std::atomic<int>& count;
};
} // namespace

bool GpuHost::pacingFromEnvironment()
{
    const char* value = std::getenv ("TARNWICK_GL_PACING");
    return value == nullptr || std::string_view (value) != "off";
}

// The guard takes the base part of options, which is declared, and so filled, before it.
GpuHost::GpuHost (Options o)
    : options (std::move (o)),
      pacing (pacingFromEnvironment()),
      guard (options)
{
    context.setPreferredVersion (3, 2);
    context.setPreferredProfile (1);
    context.setComponentPaintingEnabled (true);
    context.setContinuousRepainting (false);
    guard.isVisible = [this]
    { return visible(); };
    guard.fallBackHandler = [this] (const juce::String& reason, bool stuck)
    { fellBack (reason, stuck); };
}

GpuHost::~GpuHost()
{
    detach();
}

bool GpuHost::attach (juce::Component& targetIn, GpuScene& sceneIn, juce::Component* areaIn)
{
    detach();
    if (! guard.mayUseGl())
        return false;
    target = &targetIn;
    scene = &sceneIn;
    area = areaIn;
    failed = false;
    created = false;
    scene->host = this;
    // Measured before the context starts; with an empty view renderAt would drop the first frame.
    refreshView();
    context.setRenderer (this);
    context.setCoalesceComponentRepaints (pacing);
    context.setRenderWithoutMessageLock (pacing);
    // The start record is opened before the context, so a crash while the driver starts leaves a
    // trace for the next run.
    guard.watch (context, targetIn);
    context.attachTo (targetIn);
    startTimerHz (paceOf (options.fps));
    return true;
}

void GpuHost::detach()
{
    stopTimer();
    guard.unwatch();
    // Waits a bounded time for the GL thread; one stuck in a callback is left behind.
    context.detach();
    context.setRenderer (nullptr);
    guard.unwatch();
    // A thread stuck in the driver: recorded, so that the next start shows the pictures.
    if (context.leftThreadBehind())
        guard.fallBack (kLeftBehind, true);
    if (guard.trialOpen)
    {
        // A record left open would count as a crash on the next start. The reload comes first so
        // that the save builds on the file's present contents, not on older values in memory.
        guard.reload();
        guard.closeTrial();
        guard.settingsFile().save();
    }
    // Cleared after the context's detach, because the GL callbacks read scene.
    if (scene != nullptr)
        scene->host = nullptr;
    target = nullptr;
    area = nullptr;
    scene = nullptr;
}

void GpuHost::newOpenGLContextCreated()
{
    const InCallback in (guard.inCallback);
    created = false;
    const auto* name = reinterpret_cast<const char*> (glGetString (GL_RENDERER));
    if (guard.contextCreated (name != nullptr ? juce::String (name) : juce::String()))
    {
        if (scene != nullptr)
        {
            scene->created();
            created = true;
        }
        lastTime = juce::Time::getMillisecondCounterHiRes() * 0.001;
    }
    else
    {
        failed = true;
    }
}

void GpuHost::renderOpenGL()
{
    const InCallback in (guard.inCallback);
    juce::OpenGLHelpers::clear (options.clear);
    renderAt (juce::Time::getMillisecondCounterHiRes(), static_cast<float> (context.getRenderingScale()));
}

void GpuHost::renderAt (double nowMs, float scale)
{
    if (failed || ! created || scene == nullptr)
        return;
    const double now = nowMs * 0.001;
    // A gap of 16 ms gives 0.016; after a pause of 5 s the step is held at 0.1, so animations do
    // not jump, and a clock that runs backwards gives 0.
    const double dt = juce::jlimit (0.0, 0.1, now - lastTime);
    lastTime = now;
    juce::Rectangle<float> view;
    float w = 0.0f, h = 0.0f;
    {
        const std::lock_guard<std::mutex> l (viewLock);
        view = areaInTarget;
        w = targetW;
        h = targetH;
    }
    auto frame = frameOf (view, w, h, scale);
    // An empty view leaves before the count, so it never passes for a drawn frame.
    if (frame.w < 1 || frame.h < 1)
        return;
    frame.dt = static_cast<float> (dt);
    frame.time = now;
    scene->render (frame);
    ++guard.frames;
}

// For a target of 400 x 300, a view at 10, 20 of 200 x 100 and scale 1.5: x is 15, y is (300 -
// 120) * 1.5 = 270, the size 300 x 150 and the surface 600 x 450.
GpuFrame GpuHost::frameOf (juce::Rectangle<float> view, float targetWidth, float targetHeight, float scale)
{
    GpuFrame f;
    f.x = nearest (view.getX() * scale);
    f.y = nearest ((targetHeight - (view.getY() + view.getHeight())) * scale);
    f.w = nearest (view.getWidth() * scale);
    f.h = nearest (view.getHeight() * scale);
    f.surfaceW = nearest (targetWidth * scale);
    f.surfaceH = nearest (targetHeight * scale);
    f.scale = scale;
    return f;
}

void GpuHost::openGLContextClosing()
{
    // Pairs closing with created: a scene whose context was refused hears neither.
    if (created && scene != nullptr)
        scene->closing();
    created = false;
}

void GpuHost::refreshView()
{
    if (target == nullptr)
        return;
    const auto bounds = area != nullptr ? target->getLocalArea (area, area->getLocalBounds()).toFloat()
                                        : target->getLocalBounds().toFloat();
    const std::lock_guard<std::mutex> l (viewLock);
    areaInTarget = bounds;
    targetW = static_cast<float> (target->getWidth());
    targetH = static_cast<float> (target->getHeight());
}

bool GpuHost::visible()
{
    if (target == nullptr || ! target->isShowing())
        return false;
    if (! pacing)
        return true;
    auto* peer = target->getPeer();
    if (peer == nullptr)
        return false;
    // Seen unless minimised or reported fully obscured by the X server.
    return ! peer->isMinimised() && ! context.windowHidden();
}

void GpuHost::timerCallback()
{
    if (pacing && onTick)
    {
        onTick();
        // onTick may have detached the host, which clears target.
        if (target == nullptr)
            return;
    }
    if (target == nullptr)
        return;
    refreshView();
    if (! target->isShowing())
        return;
    if (pacing && ! visible())
        return;
    if (failed || scene == nullptr)
        return;
    // Without pacing each tick that gets here repaints. With it an idle scene is skipped, except
    // while a component paint is waiting or a GL start is open, since the guard judges the start
    // by its frames.
    if (scene->needsFrame() || context.hasPendingComponentPaint() || ! pacing || guard.trialOpen)
        context.triggerRepaint();
}

void GpuHost::fellBack (const juce::String& reason, bool stuck)
{
    // detach itself reports a thread left behind as stuck; going on here could enter detach again
    // from inside it.
    if (stuck)
        return;
    // Kept because detach clears target.
    auto* was = target;
    detach();
    if (was != nullptr)
        was->repaint();
    if (onFallBack)
        onFallBack (reason);
}
} // namespace tarnwick::appkit
