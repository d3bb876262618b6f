#pragma once
// The native side of the OpenGL context on X11: a child window of a peer's window with a GLX
// context for it. The window selects no input events, so the mouse and the keyboard still
// reach the peer's window; it asks only for its visibility.
//
// Two connections of its own to $DISPLAY: the window's, used on the message thread (placing,
// showing, reading the window's events), and the GL's, used by the render thread once it has
// started. A render thread that never comes back out of the driver keeps the GL connection and
// this object: `abandon` only takes the window away.
// Kept apart from JUCE's headers: X11's and GL's macros clash with JUCE's names.
#include <atomic>
#include <memory>

namespace tarnwick::appkit
{
class GlxWindow
{
public:
    // What the window last heard of its visibility.
    enum class Seen
    {
        kUnknown,
        kUnobscured,
        kPartly,
        kHidden
    };

    // Message thread. A window at x, y (device pixels in the parent) of w x h inside the given
    // X window, with a context of the given version (0.0: the legacy profile; core asks for the
    // core profile); null when any of it cannot be made.
    static std::unique_ptr<GlxWindow> create (unsigned long parent, int x, int y, int w, int h, int major, int minor, bool core);
    ~GlxWindow();

    // Message thread.
    void place (int x, int y, int w, int h);
    // Reads the window's pending events (its visibility; what an exposure uncovers is drawn
    // by the next frame, and the owner's frames come often enough).
    void readEvents();
    Seen seen() const { return lastSeen.load(); }
    // Takes the window away, for a render thread that may never come back; the context and
    // the GL connection stay until that thread lets go of this object.
    void abandon();

    // Render thread.
    bool makeCurrent();
    void release();
    void swap();

private:
    GlxWindow() = default;
    struct Native;
    std::unique_ptr<Native> native;
    std::atomic<Seen> lastSeen { Seen::kUnknown };
};
} // namespace tarnwick::appkit
