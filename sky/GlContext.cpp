#include "sky/GlContext.h"

#include "sky/ComponentLayer.h"
#include "sky/FrameBufferProbe.h"
#include "sky/GlGuard.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace tarnwick::appkit
{
using namespace juce::gl;

namespace
{
// How often the message thread looks for a failed initialisation.
constexpr int kInitCheckMs = 400;
// The least time between the render thread's release of the message lock and its next try.
constexpr auto kLockRest = std::chrono::milliseconds (2);

// The state bits of a render thread: a frame asked for, a component paint asked for.
constexpr unsigned kRender = 1u, kPaint = 2u;
} // namespace

// What the render thread and the message thread share; the thread holds it as long as it runs,
// so that a thread left behind outlives its context.
struct GlContext::Render
{
    std::unique_ptr<GlxWindow> window;
    std::shared_ptr<juce::OpenGLRenderer> renderer;
    juce::Component* component = nullptr; // touched with the message lock held, while not quit
    bool paintsComponents = true, continuous = false, core = true;
    juce::OpenGLContext::OpenGLVersion wanted = juce::OpenGLContext::defaultGLVersion;
    const std::atomic<bool>* coalesce = nullptr;
    const std::atomic<bool>* withoutLock = nullptr;

    // Other threads add bits with |= and frame takes them all with exchange, so a request that
    // arrives during a frame is kept for the next one.
    std::atomic<unsigned> state { 0 };
    std::mutex wakeLock;
    std::condition_variable wake;
    // stop sets quit, run sets finished as its last act, and stop sets left once it has waited in
    // vain. A thread that comes back late reads left and keeps off the window and the renderer.
    std::atomic<bool> quit { false }, finished { false }, left { false };
    std::atomic<bool> initFailed { false }, waitingForLock { false };
    std::atomic<int> frames { 0 };
    juce::MessageManager::Lock messageLock;
    std::thread thread;

    // The target's size in device pixels, the scale, and the areas to paint (the target's
    // coordinates), guarded by viewLock.
    std::mutex viewLock;
    int w = 0, h = 0;
    double scale = 1.0;
    juce::RectangleList<int> dirty;
    // Written by the render thread and read by the message thread, so these two are guarded by
    // viewLock as well.
    juce::String version, initDetail;

    // Render thread only.
    ComponentLayer layer;
    std::chrono::steady_clock::time_point lastRelease;

    // The state changes without wakeLock, so a waiter could test it, find nothing and be about to
    // sleep. It holds wakeLock until it sleeps, so passing through the lock puts the notification
    // after that moment; without this it could be lost and the request would lie unseen.
    void wakeUp()
    {
        {
            const std::lock_guard<std::mutex> l (wakeLock);
        }
        wake.notify_one();
    }

    // Message thread: a component repaint.
    void markDirty (const juce::Rectangle<int>* area)
    {
        {
            // A null area stands for the whole component and replaces the list, while a given area
            // is added to it.
            const std::lock_guard<std::mutex> l (viewLock);
            if (area != nullptr)
                dirty.add (*area);
            else if (component != nullptr)
                dirty = component->getLocalBounds();
        }
        // kPaint alone does not satisfy the wait in run. The state goes from 0 to 2 and the thread
        // sleeps on, until triggerRepaint adds 1 and the next frame takes 3.
        if (coalesce->load())
        {
            state |= kPaint;
            return;
        }
        state |= kRender | kPaint;
        wakeUp();
    }

    void run();
    bool initialise();
    void frame();
    bool lockMessageThread();
    void paintComponents();
};

namespace
{
// The scale of the frame the calling render thread draws.
thread_local double renderingScale = 1.0;
} // namespace

// The target's cached image while attached: repaints only mark areas for the render thread,
// and the peer paints nothing where the GL window lies. JUCE releases it before the component
// is hidden or its peer's window is destroyed: the render thread stops there and its window
// goes first, so that no frame is drawn into a destroyed drawable.
class GlContext::Image : public juce::CachedComponentImage
{
public:
    Image (GlContext& c, std::shared_ptr<Render> r)
        : owner (c),
          render (std::move (r))
    {
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        render->markDirty (nullptr);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        render->markDirty (&area);
        return false;
    }
    void releaseResources() override
    {
        if (owner.render == render)
            owner.halt();
    }
    const Render* of() const { return render.get(); }
    bool belongsTo (const GlContext& c) const { return &owner == &c; }

private:
    GlContext& owner;
    std::shared_ptr<Render> render;
};

// Follows the target's moves, visibility and peer. What it sets off may detach the context
// (a failure, the target's deletion); the context then lets go of the watcher without
// deleting it, since JUCE is still inside the watcher's callback, and deletes it later.
class GlContext::Watcher : public juce::ComponentMovementWatcher
{
public:
    Watcher (GlContext& c, juce::Component& component)
        : juce::ComponentMovementWatcher (&component),
          context (&c)
    {
    }
    void componentMovedOrResized (bool, bool) override
    {
        if (const In in (context); in)
            context->place();
    }
    void componentPeerChanged() override
    {
        if (const In in (context); in)
        {
            context->stop();
            context->follow();
        }
    }
    void componentVisibilityChanged() override
    {
        if (const In in (context); in)
            context->follow();
    }
    void componentBeingDeleted (juce::Component& component) override
    {
        juce::ComponentMovementWatcher::componentBeingDeleted (component);
        if (const In in (context); in)
            context->detach();
    }
    // Let go of by the context: calls nothing any more.
    void mute() { context = nullptr; }

private:
    // Counts a callback in progress on the context.
    struct In
    {
        explicit In (GlContext* c)
            : to (c)
        {
            if (to != nullptr)
                ++to->inWatcher;
        }
        ~In()
        {
            if (to != nullptr)
                --to->inWatcher;
        }
        explicit operator bool() const { return to != nullptr; }
        GlContext* to;
    };

    GlContext* context;
};

GlContext::GlContext() = default;

GlContext::~GlContext()
{
    detach();
}

void GlContext::setPreferredVersion (int majorIn, int minorIn)
{
    major = majorIn;
    minor = minorIn;
}

void GlContext::setPreferredProfile (int profileIn)
{
    profile = profileIn;
}

// The order of the tests matters: 3.2 is matched before the profile is looked at. Version 4.5 with
// profile 1 gives 4.1 core, and 4.5 with profile 0 gives the default.
juce::OpenGLContext::OpenGLVersion GlContext::requested() const
{
    if (major == 3 && minor == 2)
        return juce::OpenGLContext::openGL3_2;
    if ((major != 0 || minor != 0) && profile != 0)
        return juce::OpenGLContext::openGL4_1;
    return juce::OpenGLContext::defaultGLVersion;
}

bool GlContext::hasFrameBufferConfig()
{
    // The probe runs once in the process and its answer is kept, a negative one too. Threads that
    // call at the same time wait in call_once for the first result.
    static bool found = false;
    static std::once_flag once;
    std::call_once (once, []
                    { found = probeFrameBufferConfig(); });
    return found;
}

bool GlContext::meets (const juce::String& versionText, int profileMask, juce::OpenGLContext::OpenGLVersion wanted)
{
    // A default request is met by any text, even an empty one. Otherwise the text must begin with
    // the number: "OpenGL ES 3.2" is cut to "OpenGL", has no dot and fails.
    int wantMajor = 0, wantMinor = 0;
    if (wanted == juce::OpenGLContext::openGL3_2)
        wantMajor = 3, wantMinor = 2;
    else if (wanted == juce::OpenGLContext::openGL4_1)
        wantMajor = 4, wantMinor = 1;
    else if (wanted == juce::OpenGLContext::openGL4_3)
        wantMajor = 4, wantMinor = 3;
    else
        return true;
    // "4.5 (Core Profile) Mesa 22.3.6": major, a dot, minor.
    const auto head = versionText.trim().upToFirstOccurrenceOf (" ", false, false);
    if (! head.containsChar ('.'))
        return false;
    // getIntValue stops at the first character that is no digit, so "4.6.0" gives 4 and 6. Against
    // a wish for 3.2, 4.0 passes on its major number alone and 3.1 fails on its minor.
    const int had = head.upToFirstOccurrenceOf (".", false, false).getIntValue();
    const int hadMinor = head.fromFirstOccurrenceOf (".", false, false).getIntValue();
    if (had < wantMajor || (had == wantMajor && hadMinor < wantMinor))
        return false;
    // The number alone is not enough: a context without the core bit is refused even when its
    // version is high enough.
    return (profileMask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

void GlContext::attachTo (juce::Component& component)
{
    component.repaint();
    const bool wasFailed = std::exchange (failed, false);
    if (! wasFailed && attachedTo == &component)
        return;
    detach();
    leftBehind = false;
    attachedTo = &component;
    // Without a configuration GLX could make no window for the context at all.
    if (isFailureForced ("create") || ! hasFrameBufferConfig())
    {
        report (kNotCreated);
        return;
    }
    watcher = std::make_unique<Watcher> (*this, component);
    follow();
}

void GlContext::detach()
{
    stopTimer();
    cancelPendingUpdate();
    reportPending = false;
    stop();
    dropWatcher();
    attachedTo = nullptr;
}

void GlContext::dropWatcher()
{
    if (inWatcher == 0)
        retired.clear();
    if (watcher == nullptr)
        return;
    if (inWatcher == 0)
    {
        watcher.reset();
        return;
    }
    watcher->mute();
    retired.push_back (std::move (watcher));
    triggerAsyncUpdate();
}

bool GlContext::canRun() const
{
    return attachedTo != nullptr && ! failed && attachedTo->isShowing() && attachedTo->getPeer() != nullptr
           && attachedTo->getWidth() > 0 && attachedTo->getHeight() > 0;
}

void GlContext::follow()
{
    if (stray != nullptr && stray->finished)
        stray = nullptr;
    if (render != nullptr && ! canRun())
        stop();
    else if (render == nullptr && canRun())
    {
        // The callbacks never run on two threads at once: a thread left behind may still be in
        // them, so the next one starts only once it has ended (the timer looks again).
        if (stray == nullptr)
            start();
        else if (! isTimerRunning())
            startTimer (kInitCheckMs);
    }
}

namespace
{
// The target's place in its peer's window and its size in device pixels, and the scale.
struct Placement
{
    juce::Rectangle<int> inWindow;
    int w = 0, h = 0;
    double scale = 1.0;
};

Placement placementOf (juce::Component& component)
{
    Placement p;
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return p;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (
        component.getTopLevelComponent()->getScreenBounds());
    p.scale = display != nullptr ? display->scale : 1.0;
    const auto inPeer = peer->getAreaCoveredBy (component);
    const auto physical = peer->getPlatformScaleFactor();
    // Rounds outwards so that no partly covered pixel is left out: x 10 and width 101 at a factor
    // of 1.5 span 15 to 166.5, which becomes 15 to 167.
    p.inWindow = (inPeer.toDouble() * physical).getSmallestIntegerContainer();
    // Mapping the bounds into the peer's component lets transforms on the way count in the size.
    // An area of 400 by 300 at a scale of 1.5 gives 600 by 450 pixels.
    const auto area = peer->getComponent().getLocalArea (&component, component.getLocalBounds()).withZeroOrigin().toDouble() * p.scale;
    p.w = juce::roundToInt (area.getWidth());
    p.h = juce::roundToInt (area.getHeight());
    return p;
}
} // namespace

void GlContext::start()
{
    auto& component = *attachedTo;
    const auto wanted = requested();
    const int askMajor = wanted == juce::OpenGLContext::openGL3_2 ? 3 : wanted == juce::OpenGLContext::openGL4_1 ? 4
                                                                                                                 : 0;
    const int askMinor = wanted == juce::OpenGLContext::openGL3_2 ? 2 : wanted == juce::OpenGLContext::openGL4_1 ? 1
                                                                                                                 : 0;
    const auto where = placementOf (component);
    auto window = GlxWindow::create (reinterpret_cast<unsigned long> (component.getPeer()->getNativeHandle()),
                                     where.inWindow.getX(), where.inWindow.getY(), where.inWindow.getWidth(),
                                     where.inWindow.getHeight(), askMajor, askMinor, askMajor != 0);
    if (window == nullptr || isFailureForced ("create"))
    {
        report (kNotCreated);
        return;
    }
    auto r = std::make_shared<Render>();
    r->window = std::move (window);
    r->renderer = target;
    r->component = &component;
    r->paintsComponents = paintsComponents;
    r->continuous = continuous;
    r->core = askMajor != 0;
    r->wanted = wanted;
    r->coalesce = &coalesce;
    r->withoutLock = &withoutLock;
    r->w = where.w;
    r->h = where.h;
    r->scale = where.scale;
    r->dirty = component.getLocalBounds();
    r->state = kPaint;
    render = r;
    last = r;
    if (paintsComponents)
        component.setCachedComponentImage (new Image (*this, r));
    r->thread = std::thread ([r]
                             { r->run(); });
    startTimer (kInitCheckMs);
}

void GlContext::stop()
{
    halt();
    dropImage();
}

void GlContext::halt()
{
    stopTimer();
    if (render == nullptr)
        return;
    auto r = std::exchange (render, nullptr);
    r->quit = true;
    r->messageLock.abort();
    r->wakeUp();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (kStopWaitMs);
    while (! r->finished && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    if (r->finished)
    {
        r->thread.join();
        // The window goes with the thread: left in place it would cover the component, which
        // paints through its peer again. What the thread counted stays readable.
        r->window.reset();
    }
    else
    {
        // Stuck in the driver: its window goes, the thread and its context stay behind. The
        // thread touches nothing but what it co-owns, and no other starts until it has ended.
        r->left = true;
        leftBehind = true;
        stray = r;
        r->window->abandon();
        r->thread.detach();
    }
}

void GlContext::dropImage()
{
    if (attachedTo != nullptr)
        if (auto* image = dynamic_cast<Image*> (attachedTo->getCachedComponentImage()); image != nullptr && image->belongsTo (*this))
            attachedTo->setCachedComponentImage (nullptr);
}

void GlContext::place()
{
    // A move or a new size can be what makes a run possible, as when a width of 0 becomes 200.
    if (render == nullptr)
    {
        follow();
        return;
    }
    const auto where = placementOf (*attachedTo);
    render->window->place (where.inWindow.getX(), where.inWindow.getY(), where.inWindow.getWidth(), where.inWindow.getHeight());
    bool changed = false;
    {
        const std::lock_guard<std::mutex> l (render->viewLock);
        changed = render->w != where.w || render->h != where.h || render->scale != where.scale;
        render->w = where.w;
        render->h = where.h;
        render->scale = where.scale;
    }
    // Called after the block because markDirty takes viewLock itself and std::mutex is not
    // recursive. A mere move changes none of the three values and repaints nothing.
    if (changed)
        render->markDirty (nullptr);
}

void GlContext::report (const juce::String& text)
{
    auto* component = attachedTo;
    detach();
    failed = true;
    message = text;
    reportPending = true;
    if (component != nullptr)
        component->repaint();
    triggerAsyncUpdate();
}

void GlContext::timerCallback()
{
    if (render == nullptr)
    {
        stopTimer();
        follow();
        return;
    }
    if (render->initFailed)
    {
        juce::String detail;
        {
            const std::lock_guard<std::mutex> l (render->viewLock);
            detail = render->initDetail;
        }
        // The message stays the one the guard records; what was wrong goes to standard error.
        if (detail.isNotEmpty())
            std::fprintf (stderr, "%s%s\n", kNotInitialised, detail.toRawUTF8());
        report (kNotInitialised);
        return;
    }
    place();
    // The window's events are read here too, for owners that never ask whether it is hidden.
    windowHidden();
}

void GlContext::handleAsyncUpdate()
{
    if (inWatcher == 0)
        retired.clear();
    if (! std::exchange (reportPending, false))
        return;
    auto copy = onFailure;
    if (copy)
        copy (message);
}

bool GlContext::hasPendingComponentPaint() const
{
    if (attachedTo == nullptr || render == nullptr)
        return false;
    auto* image = dynamic_cast<Image*> (attachedTo->getCachedComponentImage());
    // True from the start of a run, since start sets kPaint, until a frame takes the bit; a frame
    // that is given up puts it back.
    return image != nullptr && image->of() == render.get() && (render->state.load() & kPaint) != 0;
}

void GlContext::triggerRepaint()
{
    // Works on its own share, so the Render outlives these calls.
    auto r = render;
    if (r == nullptr)
        return;
    r->state |= coalesce ? kRender : kRender | kPaint;
    // A thread that waits for a busy message thread gives the frame up and draws the next.
    if (r->waitingForLock && ! juce::MessageManager::existsAndIsCurrentThread())
        r->messageLock.abort();
    r->wakeUp();
}

double GlContext::getRenderingScale()
{
    return renderingScale;
}

bool GlContext::windowHidden()
{
    if (render == nullptr)
        return false;
    render->window->readEvents();
    return render->window->seen() == GlxWindow::Seen::kHidden;
}

juce::String GlContext::versionText() const
{
    // Reads last and not render, so the text stays available after a detach; before the first
    // start it is empty.
    if (last == nullptr)
        return {};
    const std::lock_guard<std::mutex> l (last->viewLock);
    return last->version;
}

int GlContext::framesDrawn() const
{
    return last != nullptr ? last->frames.load() : 0;
}

void GlContext::Render::run()
{
    if (initialise())
    {
        while (! quit)
        {
            {
                std::unique_lock<std::mutex> l (wakeLock);
                wake.wait (l, [this]
                           { return quit || continuous || (state.load() & kRender) != 0; });
            }
            if (quit)
                break;
            frame();
        }
        if (! left && window->makeCurrent())
        {
            if (renderer != nullptr)
                renderer->openGLContextClosing();
            layer.release();
        }
    }
    // Also for a thread left behind that came back: its context is let go of before it goes.
    window->release();
    finished = true;
}

bool GlContext::Render::initialise()
{
    if (! window->makeCurrent())
    {
        initFailed = true;
        return false;
    }
    if (isFailureForced ("init"))
    {
        initFailed = true;
        return false;
    }
    // Loading the functions needs the current context made above, and every GL call below needs
    // the functions.
    juce::gl::loadFunctions();
    const auto* text = reinterpret_cast<const char*> (glGetString (GL_VERSION));
    GLint mask = 0;
    glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &mask);
    // Contexts older than 3.2 do not know the profile mask: the query leaves an error and the mask
    // stays 0. Emptying the queue keeps that error from the layer and the renderer.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    const juce::String had (text != nullptr ? text : "");
    {
        const std::lock_guard<std::mutex> l (viewLock);
        version = had;
    }
    juce::String detail;
    if (! meets (had, mask, wanted))
        detail = " (asked for OpenGL " + juce::String (wanted == juce::OpenGLContext::openGL3_2 ? "3.2" : "4.1")
                 + " core, had " + (had.isEmpty() ? juce::String ("no version") : had) + ")";
    else if (paintsComponents && ! layer.create (core))
        detail = " (the components' layer did not build)";
    if (detail.isNotEmpty())
    {
        const std::lock_guard<std::mutex> l (viewLock);
        initDetail = detail;
        // Set after the detail, under the same lock, so the timer finds the text complete once it
        // sees the flag.
        initFailed = true;
        return false;
    }
    if (renderer != nullptr)
        renderer->newOpenGLContextCreated();
    // The creation callback may have outlasted the wait in stop, and then the loop must not begin.
    return ! left;
}

// True means the message lock is held and the caller must exit it. False means quit or an aborted
// wait, with nothing held.
bool GlContext::Render::lockMessageThread()
{
    // A release at 10 ms and a try at 11 ms sleep until 12 ms, which gives the message thread room
    // to take the lock back.
    std::this_thread::sleep_until (lastRelease + kLockRest);
    if (quit)
        return false;
    waitingForLock = true;
    const bool locked = messageLock.tryEnter();
    waitingForLock = false;
    // quit may have been set while the lock was being won; the component must not be touched any
    // more, so the lock goes back at once.
    if (locked && quit)
    {
        messageLock.exit();
        return false;
    }
    return locked;
}

void GlContext::Render::paintComponents()
{
    juce::RectangleList<int> area;
    int width = 0, height = 0;
    {
        const std::lock_guard<std::mutex> l (viewLock);
        area.swapWith (dirty);
        width = w;
        height = h;
    }
    // Painted without viewLock, since a component that calls repaint while painting ends in
    // markDirty, which takes that lock. Such an area lands in the emptied list and waits for a
    // later frame.
    layer.paint (*component, area, width, height);
}

void GlContext::Render::frame()
{
    const unsigned taken = state.exchange (0);
    const bool paint = (taken & kPaint) != 0 && paintsComponents;
    // Without a frame asked for, a paint waits for the next one.
    if ((taken & kRender) == 0 && ! continuous)
    {
        state |= taken & kPaint;
        return;
    }
    if (! window->makeCurrent())
    {
        // The paint bit goes back so the marked areas are still drawn later. The render bit does
        // not, so without continuous the loop sleeps until the next request.
        state |= taken & kPaint;
        return;
    }
    int width = 0, height = 0;
    double frameScale = 1.0;
    {
        const std::lock_guard<std::mutex> l (viewLock);
        width = w;
        height = h;
        frameScale = scale;
    }
    const bool lockFirst = paint && ! withoutLock->load();
    if (lockFirst && ! lockMessageThread())
    {
        // Nothing is lost here: the areas leave the dirty list only in paintComponents, which has
        // not run.
        state |= kPaint;
        return;
    }
    if (renderer != nullptr)
    {
        glViewport (0, 0, width, height);
        renderingScale = frameScale;
        GLint vertexArray = 0;
        glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &vertexArray);
        renderer->renderOpenGL();
        // The callback may have returned after stop gave up waiting; the window is abandoned by
        // then, so no GL call may follow.
        if (left)
            return;
        glBindVertexArray (static_cast<GLuint> (vertexArray));
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
    if (paint)
    {
        // The scene is already drawn here, yet without the lock the frame ends unswapped and
        // uncounted, and the paint is left to the next one.
        if (! lockFirst && ! lockMessageThread())
        {
            state |= kPaint;
            return;
        }
        paintComponents();
        // Released before the upload, which no longer needs the components, so the message thread
        // is held up only while they paint.
        messageLock.exit();
        lastRelease = std::chrono::steady_clock::now();
        layer.upload();
    }
    // Runs without a new paint too: the scene was redrawn, and the image from an earlier paint has
    // to lie over it again.
    if (paintsComponents)
        layer.draw (width, height);
    window->swap();
    ++frames;
}
} // namespace tarnwick::appkit
