#include "sky/GpuHost.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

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

// What one attachment's render thread uses: the renderer that the context calls, the
// viewport it reads, and, co-owned, the scene and the guard's counters of that watch. The
// thread holds it as long as it runs; once the host has cut it off (at the detach), a call
// that comes back late ends without calling the scene again.
class GpuHost::GlSide : public juce::OpenGLRenderer
{
public:
    GlSide (juce::Colour c, std::shared_ptr<GpuScene> s, std::shared_ptr<GlGuard::Live> g)
        : clear (c),
          scene (std::move (s)),
          guard (std::move (g))
    {
    }

    void newOpenGLContextCreated() override
    {
        const InCallback in (guard->inCallback);
        created = false;
        const auto* name = reinterpret_cast<const char*> (glGetString (GL_RENDERER));
        if (! guard->contextCreated (name != nullptr ? juce::String (name) : juce::String()))
        {
            failed = true;
            return;
        }
        if (cut)
            return;
        scene->created();
        created = true;
        takeRefusal();
        lastTime = juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    void renderOpenGL() override
    {
        const InCallback in (guard->inCallback);
        juce::OpenGLHelpers::clear (clear);
        renderAt (juce::Time::getMillisecondCounterHiRes(), static_cast<float> (GlContext::getRenderingScale()));
    }

    void openGLContextClosing() override
    {
        if (created && ! cut)
            scene->closing();
        created = false;
    }

    void renderAt (double nowMs, float scale)
    {
        if (failed || ! created || cut)
            return;
        const double now = nowMs * 0.001;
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
        if (frame.w < 1 || frame.h < 1)
            return;
        frame.dt = static_cast<float> (dt);
        frame.time = now;
        scene->render (frame);
        ++guard->frames;
        takeRefusal();
    }

    // Message thread.
    void setView (juce::Rectangle<float> areaIn, float w, float h)
    {
        const std::lock_guard<std::mutex> l (viewLock);
        areaInTarget = areaIn;
        targetW = w;
        targetH = h;
    }

    const juce::Colour clear;
    const std::shared_ptr<GpuScene> scene;
    const std::shared_ptr<GlGuard::Live> guard;
    std::atomic<bool> failed { false }, cut { false };

private:
    // A scene that refused in its callback gives OpenGL up.
    void takeRefusal()
    {
        if (const auto why = scene->refusal(); why.isNotEmpty())
        {
            failed = true;
            guard->fail (why);
        }
    }

    std::mutex viewLock;
    juce::Rectangle<float> areaInTarget;
    float targetW = 0.0f, targetH = 0.0f;
    bool created = false;  // GL thread
    double lastTime = 0.0; // GL thread
};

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

bool GpuHost::failedNow() const
{
    return side != nullptr ? side->failed.load() : failedBefore;
}

bool GpuHost::attach (juce::Component& targetIn, std::shared_ptr<GpuScene> sceneIn, juce::Component* areaIn)
{
    detach();
    if (sceneIn == nullptr || ! guard.mayUseGl())
        return false;
    target = &targetIn;
    scene = std::move (sceneIn);
    area = areaIn;
    scene->host = this;
    guard.watch (context, targetIn);
    side = std::make_shared<GlSide> (options.clear, scene, guard.live());
    refreshView();
    context.setRenderer (side);
    context.setCoalesceComponentRepaints (pacing);
    context.setRenderWithoutMessageLock (pacing);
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
    // A thread left behind finds its side cut off when its call returns, and ends; the host
    // lets go of the side (and so of the scene) and keeps only whether it failed.
    if (side != nullptr)
    {
        side->cut = true;
        failedBefore = side->failed;
        side.reset();
    }
    // A thread stuck in the driver: recorded, so that the next start shows the pictures.
    if (context.leftThreadBehind())
        guard.fallBack (kLeftBehind, true);
    if (guard.trialOpen)
    {
        guard.reload();
        guard.closeTrial();
        guard.settingsFile().save();
    }
    if (scene != nullptr)
        scene->host = nullptr;
    target = nullptr;
    area = nullptr;
    scene = nullptr;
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

void GpuHost::refreshView()
{
    if (target == nullptr)
        return;
    const auto bounds = area != nullptr ? target->getLocalArea (area, area->getLocalBounds()).toFloat()
                                        : target->getLocalBounds().toFloat();
    if (side != nullptr)
        side->setView (bounds, static_cast<float> (target->getWidth()), static_cast<float> (target->getHeight()));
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
        if (target == nullptr)
            return;
    }
    if (target == nullptr)
        return;
    if (context.leftThreadBehind())
    {
        threadLeftBehind();
        return;
    }
    refreshView();
    if (! target->isShowing())
        return;
    if (pacing && ! visible())
        return;
    if (failedNow() || scene == nullptr)
        return;
    if (scene->needsFrame() || context.hasPendingComponentPaint() || ! pacing || guard.trialOpen)
        context.triggerRepaint();
}

// A hide or a peer change found the render thread stuck and left it behind: recorded as the
// detach records it. Nothing waits for that thread any more, so the host detaches and the owner
// shows the pictures; the context starts no other thread while this one may still be in the
// callbacks.
void GpuHost::threadLeftBehind()
{
    guard.fallBack (kLeftBehind, true);
    fellBack (kLeftBehind, false);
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
