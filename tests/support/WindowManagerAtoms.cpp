// A bare Xvfb has no window manager, so the window-manager atoms that JUCE looks up without
// creating them do not exist yet, and JUCE would set a property named by atom 0. The test
// program (or tool) that links this file creates them before JUCE opens its display. (A JUCE
// application is spared: it installs X error handlers that carry on.)
#include <X11/Xlib.h>

#include <initializer_list>

namespace solvane::tests
{
namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
            XInternAtom (display, name, False);
        // Kept open: Xvfb forgets its atoms when its last client goes.
        XSync (display, False);
    }
};

[[maybe_unused]] const WindowManagerAtoms kAtoms;
} // namespace
} // namespace solvane::tests
