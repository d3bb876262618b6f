#pragma once
// JUCE's OpenGL context with what the GPU host and its guard need on machines where OpenGL may
// be missing, broken or slow: a failure flag and a failure callback, forced failures for tests
// (TARNWICK_GL_FAIL "create" or "init"), a preferred version whose absence is reported instead
// of silently accepted, and a check that the X server has a frame-buffer configuration at all
// before JUCE is asked to make a native context (JUCE 7 would dereference a missing one).
//
// The context sits between JUCE and the real renderer: JUCE calls this object, which checks
// the new native context once (forced failure, the version actually had) and only then hands
// the calls on. Failures reach `onFailure` on the message thread, one message-loop turn later.
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>

namespace tarnwick::appkit
{
class GlContext : private juce::OpenGLRenderer, private juce::Timer, private juce::AsyncUpdater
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
    // What that preference asks JUCE for.
    juce::OpenGLContext::OpenGLVersion requested() const;

    void setRenderer (juce::OpenGLRenderer* renderer) { target = renderer; }
    void setComponentPaintingEnabled (bool on) { context.setComponentPaintingEnabled (on); }
    void setContinuousRepainting (bool on) { context.setContinuousRepainting (on); }
    // Stored for the host; JUCE 7's own context decides when it takes the message lock and
    // when a component repaint draws a frame.
    void setCoalesceComponentRepaints (bool on) { coalesce = on; }
    void setRenderWithoutMessageLock (bool on) { withoutLock = on; }
    bool coalescesComponentRepaints() const { return coalesce; }
    bool rendersWithoutMessageLock() const { return withoutLock; }

    // True after a failure report, until the next attachTo.
    bool hasFailed() const { return failed; }
    // JUCE 7 paints components in the frame that their repaint wakes, so none is ever left
    // waiting for a paced frame.
    bool hasPendingComponentPaint() const { return false; }

    // Repaints the component and clears the failure flag; attaches anew unless already
    // attached (and not failed) to this very component.
    void attachTo (juce::Component& component);
    void detach();
    bool isAttached() const { return attachedTo != nullptr; }
    void triggerRepaint() { context.triggerRepaint(); }
    double getRenderingScale() const { return context.getRenderingScale(); }
    bool isActive() const { return context.isActive(); }
    bool areShadersAvailable() const { return context.areShadersAvailable(); }
    juce::OpenGLContext& native() { return context; }

    // The version text of the last native context (GL thread, set on creation).
    juce::String versionText() const;

    // Whether this X server offers a double-buffered RGBA frame-buffer configuration.
    static bool hasFrameBufferConfig();
    // Whether a GL_VERSION text, with the context's profile mask, meets the request.
    static bool meets (const juce::String& version, int profileMask, juce::OpenGLContext::OpenGLVersion wanted);

    static constexpr const char* kNotCreated = "the native OpenGL context could not be created";
    static constexpr const char* kNotInitialised = "the native OpenGL context could not be initialised";

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void report (const juce::String& message);

    juce::OpenGLContext context;
    juce::OpenGLRenderer* target = nullptr;
    juce::Component* attachedTo = nullptr;
    int major = 0, minor = 0, profile = 0;
    bool failed = false;
    juce::String message;
    std::atomic<bool> coalesce { false }, withoutLock { false };
    std::atomic<bool> initFailed { false }, handedOn { false };
    juce::CriticalSection versionLock;
    juce::String version, initDetail;
};
} // namespace tarnwick::appkit
