/*
 * Builds an X11 child window with a GLX context over two display connections of its own, then
 * places, shows and swaps it. create stops at the first failed step and returns null; the
 * destructor then frees what was made, going by which handles are set. Later, place and readEvents
 * use n.win while makeCurrent, swap and release use n.gl, so neither side waits on the other's
 * connection. readEvents leaves the visibility in an atomic. abandon closes n.win, so place and
 * readEvents must not follow it.
 */
#include "sky/GlxWindow.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace tarnwick::appkit
{
namespace
{
using CreateContextAttribs = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);

constexpr int kContextMajor = 0x2091;       // GLX_CONTEXT_MAJOR_VERSION_ARB
constexpr int kContextMinor = 0x2092;       // GLX_CONTEXT_MINOR_VERSION_ARB
constexpr int kContextProfile = 0x9126;     // GLX_CONTEXT_PROFILE_MASK_ARB
constexpr int kContextCoreProfile = 0x0001; // GLX_CONTEXT_CORE_PROFILE_BIT_ARB

// Failed requests (a version the driver does not make) are answered with X errors; they are
// caught here instead of reaching the process's handler.
std::atomic<bool> hadError { false };
// Xlib's default handler ends the process; this one returns and leaves a flag for makeContext to
// read.
int noteError (Display*, XErrorEvent*)
{
    hadError = true;
    return 0;
}

GLXContext makeContext (Display* display, GLXFBConfig config, int major, int minor, bool core)
{
    // Version 0.0 takes the plain GLX call, which names no version; the others need the extension
    // function, looked up at run time.
    if (major == 0 && minor == 0)
        return glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    auto create = reinterpret_cast<CreateContextAttribs> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    if (create == nullptr)
        return nullptr;
    // Name and value pairs, ended by None: 3.2 with core gives major 3, minor 2 and the core bit.
    const int attributes[] = { kContextMajor, major, kContextMinor, minor,
                               kContextProfile, core ? kContextCoreProfile : 0x0002, None };
    // X errors arrive late. Emptying the queue first lets those of earlier requests go to the
    // previous handler instead of counting against this context.
    XSync (display, False);
    hadError = false;
    auto* previous = XSetErrorHandler (noteError);
    GLXContext context = create (display, config, nullptr, True, attributes);
    // Waits for the server's answer while noteError is still installed; otherwise a refusal could
    // arrive after hadError was read.
    XSync (display, False);
    XSetErrorHandler (previous);
    if (hadError && context != nullptr)
    {
        glXDestroyContext (display, context);
        context = nullptr;
    }
    return context;
}
} // namespace

struct GlxWindow::Native
{
    Display* gl = nullptr;
    Display* win = nullptr;
    Window window = 0;
    Colormap colours = 0;
    GLXContext context = nullptr;
    // Set once the window is destroyed, so that the destructor does not destroy the same id again.
    bool abandoned = false;
};

std::unique_ptr<GlxWindow> GlxWindow::create (unsigned long parent, int x, int y, int w, int h, int major, int minor, bool core)
{
    std::unique_ptr<GlxWindow> made (new GlxWindow());
    made->native = std::make_unique<Native>();
    auto& n = *made->native;
    n.gl = XOpenDisplay (nullptr);
    n.win = XOpenDisplay (nullptr);
    if (n.gl == nullptr || n.win == nullptr || parent == 0)
        return nullptr;

    const int wanted[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True,
                           GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
                           GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (n.gl, DefaultScreen (n.gl), wanted, &count);
    if (configs == nullptr || count == 0)
    {
        if (configs != nullptr)
            XFree (configs);
        return nullptr;
    }
    // A configuration of the parent's depth: a deeper visual would let a compositor see
    // through the window where the scene's alpha is below one.
    XWindowAttributes under {};
    XGetWindowAttributes (n.gl, static_cast<Window> (parent), &under);
    GLXFBConfig config = nullptr;
    XVisualInfo* visual = nullptr;
    // Takes the first visual of the parent's depth, else the last one. With depths 32, 32, 24 and
    // a parent of 24, two visuals are freed and the third is kept; a parent of 30 gets the third
    // as well. A configuration without a visual is passed over, so visual can still be null
    // afterwards.
    for (int i = 0; i < count && config == nullptr; ++i)
        if (auto* v = glXGetVisualFromFBConfig (n.gl, configs[i]))
        {
            if (v->depth == under.depth || i == count - 1)
                config = configs[i], visual = v;
            else
                XFree (v);
        }
    // Frees only the array; the chosen configuration stays valid.
    XFree (configs);
    if (visual == nullptr)
        return nullptr;

    n.context = makeContext (n.gl, config, major, minor, core);
    if (n.context == nullptr)
    {
        XFree (visual);
        return nullptr;
    }

    // No input events: pointer and keys go on to the peer's window underneath.
    n.colours = XCreateColormap (n.gl, static_cast<Window> (parent), visual->visual, AllocNone);
    XSetWindowAttributes attributes {};
    // A visual other than the parent's needs its own colormap and an explicit border pixel; the
    // inherited defaults could make the server refuse the window.
    attributes.colormap = n.colours;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = 0;
    n.window = XCreateWindow (n.gl, static_cast<Window> (parent), x, y, static_cast<unsigned> (w > 0 ? w : 1),
                              static_cast<unsigned> (h > 0 ? h : 1), 0, visual->depth, InputOutput, visual->visual,
                              CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    XFree (visual);
    // The window is made over n.gl but named next over n.win, so the server must have handled its
    // creation first.
    XSync (n.gl, False);
    if (n.window == 0)
        return nullptr;

    // Event masks belong to a connection: selecting on n.win brings the events to where readEvents
    // looks. It comes before the mapping so that the first visibility is not missed.
    XSelectInput (n.win, n.window, VisibilityChangeMask);
    XMapWindow (n.win, n.window);
    XFlush (n.win);
    return made;
}

GlxWindow::~GlxWindow()
{
    if (native == nullptr)
        return;
    auto& n = *native;
    if (n.win != nullptr)
        XCloseDisplay (n.win);
    // These were all made over n.gl and are freed before it closes.
    if (n.gl != nullptr)
    {
        if (n.window != 0 && ! n.abandoned)
            XDestroyWindow (n.gl, n.window);
        if (n.context != nullptr)
            glXDestroyContext (n.gl, n.context);
        if (n.colours != 0)
            XFreeColormap (n.gl, n.colours);
        XCloseDisplay (n.gl);
    }
}

void GlxWindow::place (int x, int y, int w, int h)
{
    auto& n = *native;
    // X refuses a size of zero, so an empty area becomes one pixel, as in create.
    XMoveResizeWindow (n.win, n.window, x, y, static_cast<unsigned> (w > 0 ? w : 1), static_cast<unsigned> (h > 0 ? h : 1));
    XFlush (n.win);
}

void GlxWindow::readEvents()
{
    auto& n = *native;
    // XNextEvent blocks on an empty queue, hence the test. Of several queued changes the last one
    // stands.
    while (XPending (n.win) > 0)
    {
        XEvent event;
        XNextEvent (n.win, &event);
        if (event.type == VisibilityNotify)
            lastSeen = event.xvisibility.state == VisibilityUnobscured          ? Seen::kUnobscured
                       : event.xvisibility.state == VisibilityPartiallyObscured ? Seen::kPartly
                                                                                : Seen::kHidden;
    }
}

void GlxWindow::abandon()
{
    auto& n = *native;
    if (n.abandoned)
        return;
    n.abandoned = true;
    // Goes over n.win because the render thread may be stuck in a call on n.gl.
    XDestroyWindow (n.win, n.window);
    XSync (n.win, False);
    XCloseDisplay (n.win);
    n.win = nullptr;
}

bool GlxWindow::makeCurrent()
{
    auto& n = *native;
    return glXMakeCurrent (n.gl, n.window, n.context) == True;
}

void GlxWindow::release()
{
    // Unbinds the context from the calling thread; until then no other thread can make it current.
    glXMakeCurrent (native->gl, None, nullptr);
}

void GlxWindow::swap()
{
    glXSwapBuffers (native->gl, native->window);
}
} // namespace tarnwick::appkit
