/*
 * Opens a desktop OpenGL 3.2 core context through EGL with no surface attached, and wraps textures
 * in frame buffers whose pixels can be copied back to memory. Offscreen::open() has to succeed
 * first, because it loads the function table behind gpu::gl() that Target makes its GL calls
 * through. A Target must also be destroyed while that context is still current, since its
 * destructor issues GL deletes. holdCraft stands apart: it makes no GL calls and just fills in
 * scene data.
 */
#include "tools/egl/EglOffscreen.h"

#include "sky/GlApi.h"
#include "sky/SkyGl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

namespace solvane::egl
{
Offscreen::~Offscreen()
{
    // display is stored once eglInitialize has succeeded, so after an earlier failure there is
    // nothing to undo. The context is released from the thread first, as EGL puts off destroying
    // one that is still current.
    if (display != nullptr)
    {
        eglMakeCurrent (display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != nullptr)
            eglDestroyContext (display, context);
        eglTerminate (display);
    }
}

bool Offscreen::open()
{
    EGLDisplay dpy = EGL_NO_DISPLAY;
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC> (eglGetProcAddress ("eglGetPlatformDisplayEXT"));
    if (platformDisplay != nullptr)
        dpy = platformDisplay (EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY)
    {
        // The final 0 keeps an EGL_PLATFORM that the user has already set.
        setenv ("EGL_PLATFORM", "surfaceless", 0);
        dpy = eglGetDisplay (EGL_DEFAULT_DISPLAY);
    }
    if (dpy == EGL_NO_DISPLAY || eglInitialize (dpy, nullptr, nullptr) != EGL_TRUE)
    {
        error = "no EGL display";
        return false;
    }
    // Stored before the remaining steps, so that the destructor cleans up when one of them fails.
    display = dpy;
    if (eglBindAPI (EGL_OPENGL_API) != EGL_TRUE)
    {
        error = "EGL has no desktop OpenGL";
        return false;
    }
    const EGLint configAttributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match is not fatal: the null config goes on to eglCreateContext, which decides
    // whether a context can be had without one.
    if (eglChooseConfig (dpy, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1)
        config = nullptr;
    const EGLint contextAttributes[] = { EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE };
    context = eglCreateContext (dpy, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        context = nullptr;
        error = "no OpenGL 3.2 core context";
        return false;
    }
    if (eglMakeCurrent (dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
    {
        error = "the context cannot be made current without a surface";
        return false;
    }
    const char* missing = nullptr;
    if (! gpu::loadGl ([] (const char* name)
                       { return reinterpret_cast<void*> (eglGetProcAddress (name)); },
                       &missing))
    {
        error = std::string ("missing GL function ") + (missing != nullptr ? missing : "?");
        return false;
    }
    return true;
}

std::string Offscreen::renderer() const
{
    const auto* text = gpu::gl().GetString != nullptr ? gpu::gl().GetString (GL_RENDERER) : nullptr;
    return text != nullptr ? reinterpret_cast<const char*> (text) : "";
}

Target::Target (int w, int h, bool floating)
    : width (w),
      height (h)
{
    auto& g = gpu::gl();
    gpu::colourTexture (colour, w, h, floating ? gpu::Texels::kFloats : gpu::Texels::kBytes, false);
    g.GenFramebuffers (1, &fbo);
    g.BindFramebuffer (GL_FRAMEBUFFER, fbo);
    g.FramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    // An incomplete frame buffer raises no error here; callers learn of it from complete().
    ok = g.CheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    g.Viewport (0, 0, w, h);
    g.ClearColor (0, 0, 0, 0);
    g.Clear (GL_COLOR_BUFFER_BIT);
}

Target::~Target()
{
    auto& g = gpu::gl();
    // Leaves frame buffer 0 bound even if another Target was bound, so that one needs bind() again
    // before more drawing.
    g.BindFramebuffer (GL_FRAMEBUFFER, 0);
    g.DeleteFramebuffers (1, &fbo);
    g.DeleteTextures (1, &colour);
}

void Target::bind() const
{
    // The viewport is left alone, so switching between targets of different sizes needs a Viewport
    // call too.
    gpu::gl().BindFramebuffer (GL_FRAMEBUFFER, fbo);
}

std::vector<std::uint8_t> Target::bytes() const
{
    auto& g = gpu::gl();
    std::vector<std::uint8_t> out (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    g.BindFramebuffer (GL_READ_FRAMEBUFFER, fbo);
    // Packs rows without padding. Under an alignment of 8, a row of 3 pixels (12 bytes) would take
    // 16 and run past the end of out.
    g.PixelStorei (GL_PACK_ALIGNMENT, 1);
    g.ReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<float> Target::floats() const
{
    auto& g = gpu::gl();
    std::vector<float> out (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    g.BindFramebuffer (GL_READ_FRAMEBUFFER, fbo);
    g.PixelStorei (GL_PACK_ALIGNMENT, 1);
    g.ReadPixels (0, 0, width, height, GL_RGBA, GL_FLOAT, out.data());
    return out;
}
void holdCraft (sky::Scene& scene, int craft, int variant, bool rightward, bool far, float height)
{
    auto& k = scene.craft;
    k.flying = true;
    k.pass = {};
    k.pass.craft = craft;
    k.pass.variant = variant;
    k.pass.rightward = rightward;
    k.pass.far = far;
    k.pass.duration = 40.0f;
    k.pass.y0 = k.pass.y1 = height;
    k.clock = 0.0;
    // With the clock at 0, a pass begun at -20 is 20 s into its 40 s, which is halfway.
    k.start = -20.0;
}
} // namespace solvane::egl
