#include "sky/GlContext.h"

#include "sky/FrameBufferProbe.h"
#include "sky/GlGuard.h"

#include <mutex>

namespace tarnwick::appkit
{
using namespace juce::gl;

namespace
{
// How often the message thread looks for a failed initialisation.
constexpr int kInitCheckMs = 400;
} // namespace

GlContext::GlContext()
{
    context.setRenderer (this);
}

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
    static bool found = false;
    static std::once_flag once;
    std::call_once (once, []
                    { found = probeFrameBufferConfig(); });
    return found;
}

bool GlContext::meets (const juce::String& versionText, int profileMask, juce::OpenGLContext::OpenGLVersion wanted)
{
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
    const int had = head.upToFirstOccurrenceOf (".", false, false).getIntValue();
    const int hadMinor = head.fromFirstOccurrenceOf (".", false, false).getIntValue();
    if (had < wantMajor || (had == wantMajor && hadMinor < wantMinor))
        return false;
    return (profileMask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

void GlContext::attachTo (juce::Component& component)
{
    component.repaint();
    const bool wasFailed = std::exchange (failed, false);
    if (! wasFailed && attachedTo == &component)
        return;
    detach();
    initFailed = false;
    handedOn = false;
    attachedTo = &component;
    // JUCE's native context would take a missing configuration for a made one.
    if (isFailureForced ("create") || ! hasFrameBufferConfig())
    {
        report (kNotCreated);
        return;
    }
    context.setOpenGLVersionRequired (requested());
    context.attachTo (component);
    startTimer (kInitCheckMs);
}

void GlContext::detach()
{
    stopTimer();
    cancelPendingUpdate();
    context.detach();
    attachedTo = nullptr;
}

void GlContext::report (const juce::String& text)
{
    auto* component = attachedTo;
    detach();
    failed = true;
    message = text;
    if (component != nullptr)
        component->repaint();
    triggerAsyncUpdate();
}

void GlContext::timerCallback()
{
    if (initFailed)
        report (initDetail.isEmpty() ? juce::String (kNotInitialised) : juce::String (kNotInitialised) + initDetail);
}

void GlContext::handleAsyncUpdate()
{
    auto copy = onFailure;
    if (copy)
        copy (message);
}

juce::String GlContext::versionText() const
{
    const juce::ScopedLock l (versionLock);
    return version;
}

void GlContext::newOpenGLContextCreated()
{
    const auto* text = reinterpret_cast<const char*> (glGetString (GL_VERSION));
    GLint mask = 0;
    glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &mask);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    const juce::String had (text != nullptr ? text : "");
    {
        const juce::ScopedLock l (versionLock);
        version = had;
    }
    if (isFailureForced ("init"))
    {
        initFailed = true;
        return;
    }
    // JUCE 7 falls back to whatever context the driver gives and calls it a success.
    if (! meets (had, mask, requested()))
    {
        initDetail = " (asked for OpenGL " + juce::String (requested() == juce::OpenGLContext::openGL3_2 ? "3.2" : "4.1")
                     + " core, had " + (had.isEmpty() ? juce::String ("no version") : had) + ")";
        initFailed = true;
        return;
    }
    handedOn = true;
    if (target != nullptr)
        target->newOpenGLContextCreated();
}

void GlContext::renderOpenGL()
{
    if (handedOn && target != nullptr)
        target->renderOpenGL();
}

void GlContext::openGLContextClosing()
{
    if (handedOn.exchange (false) && target != nullptr)
        target->openGLContextClosing();
}
} // namespace tarnwick::appkit
