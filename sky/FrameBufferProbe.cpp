/*
 * Opens a display connection of its own, asks GLX for a matching configuration and closes it
 * again; no window or context is created.
 */
#include "sky/FrameBufferProbe.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace tarnwick::appkit
{
bool probeFrameBufferConfig()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24,
                               None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
    // The answer is taken before XFree; the list may be null, or non-null and still need freeing.
    const bool found = configs != nullptr && count > 0;
    if (configs != nullptr)
        XFree (configs);
    XCloseDisplay (display);
    return found;
}
} // namespace tarnwick::appkit
