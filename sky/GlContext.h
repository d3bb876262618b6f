#pragma once
// The OpenGL context of the GPU host and its guard, our own on X11: a child window of the
// target's peer with a GLX context (sky/GlxWindow), a render thread of its own, and the
// target's components painted into an image that each frame draws over the scene
// (sky/ComponentLayer). On machines where OpenGL may be missing, broken or slow it reports
// failures instead of going on: a failure flag and a failure callback, forced failures for
// tests (TARNWICK_GL_FAIL "create" or "init"), a preferred version whose absence is reported,
// and a check that the X server has a frame-buffer configuration at all.
//
// Two flags shape the frames. Coalescing: a component repaint only marks its area, and the
// components are painted in the next frame the owner triggers (`hasPendingComponentPaint`
// tells the owner one is waiting); off, every repaint draws a frame. Rendering without the
// message lock: the scene is drawn first, and only a frame with a component paint takes the
// message thread's lock, after the scene; off, the lock is taken before the scene.
//
// Detaching waits a bounded time for the render thread; one that does not come back (stuck in
// the driver) is left behind with its context, which is never used again.
#include "sky/GlxWindow.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::appkit
{
class GlContext : private juce::Timer, private juce::AsyncUpdater
{
public:
    GlContext();
    ~GlContext() override;

    // Called on the message thread with the failure message.
    std::function<void (const juce::String&)> onFailure;

    // The version and profile asked for when the next native context is made: 3.2 gives the
    // 3.2 core profile whatever the profile, another non-zero version with profile 1 the 4.1
    // core profile, anything else the legacy profile.
    void setPreferredVersion (int major, int minor);
    void setPreferredProfile (int profile);
    // What that preference asks for.
    juce::OpenGLContext::OpenGLVersion requested() const;

    // Set while detached. The render thread co-owns the renderer, so one left behind still has
    // it when its call returns.
    void setRenderer (std::shared_ptr<juce::OpenGLRenderer> renderer) { target = std::move (renderer); }
    void setComponentPaintingEnabled (bool on) { paintsComponents = on; }
    void setContinuousRepainting (bool on) { continuous = on; }
    void setCoalesceComponentRepaints (bool on) { coalesce = on; }
    void setRenderWithoutMessageLock (bool on) { withoutLock = on; }
    bool coalescesComponentRepaints() const { return coalesce; }
    bool rendersWithoutMessageLock() const { return withoutLock; }

    // True after a failure report, until the next attachTo.
    bool hasFailed() const { return failed; }
    // Whether a component repaint waits for a frame.
    bool hasPendingComponentPaint() const;

    // Repaints the component and clears the failure flag; attaches anew unless already
    // attached (and not failed) to this very component.
    void attachTo (juce::Component& component);
    void detach();
    bool isAttached() const { return attachedTo != nullptr; }
    // Whether a render thread of the current (or last) attachment had to be left behind: by
    // the detach, or by a hide, a removal from the desktop or a peer change. No other render
    // thread starts while such a thread may still be in the renderer's callbacks.
    bool leftThreadBehind() const { return leftBehind; }
    // Asks the render thread for a frame: on the message thread, or on another thread while
    // the context stays attached. A request from another thread also ends a wait for the busy
    // message thread's lock, so the scene keeps its pace.
    void triggerRepaint();
    // On the render thread, inside the renderer's callbacks: the scale of device pixels to the
    // target's logical units.
    static double getRenderingScale();
    // Message thread: whether the X server says the window cannot be seen at all (it has
    // reported full obscurity and nothing since); a window that was never reported is seen.
    bool windowHidden();

    // The version text of the last native context.
    juce::String versionText() const;
    // Frames swapped by the current or the last render thread.
    int framesDrawn() const;

    // Whether this X server offers a double-buffered RGBA frame-buffer configuration.
    static bool hasFrameBufferConfig();
    // Whether a GL_VERSION text, with the context's profile mask, meets the request.
    static bool meets (const juce::String& version, int profileMask, juce::OpenGLContext::OpenGLVersion wanted);

    static constexpr const char* kNotCreated = "the native OpenGL context could not be created";
    static constexpr const char* kNotInitialised = "the native OpenGL context could not be initialised";
    // How long detaching waits for the render thread (a callback in progress may finish) before
    // it leaves it behind.
    static constexpr int kStopWaitMs = 1600;

private:
    struct Render;
    class Watcher;
    class Image;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void report (const juce::String& message);
    bool canRun() const;
    void start();
    // Stops the render thread and takes away its window and the target's cached image.
    void stop();
    // Stops the render thread and takes away its window; the cached image stays (for the
    // image's own callback, which must not delete it).
    void halt();
    void dropImage();
    void dropWatcher();
    void follow();
    void place();

    std::shared_ptr<juce::OpenGLRenderer> target;
    juce::Component* attachedTo = nullptr;
    std::unique_ptr<Watcher> watcher;
    // A watcher let go inside its own callback, deleted once that has returned.
    std::vector<std::unique_ptr<Watcher>> retired;
    int inWatcher = 0; // the watcher's callbacks in progress
    std::shared_ptr<Render> render;
    std::shared_ptr<Render> last;
    // A render thread left behind, until it has finished.
    std::shared_ptr<Render> stray;
    int major = 0, minor = 0, profile = 0;
    bool failed = false, paintsComponents = true, continuous = false, leftBehind = false;
    bool reportPending = false;
    juce::String message;
    std::atomic<bool> coalesce { false }, withoutLock { false };
};
} // namespace tarnwick::appkit
