/*
 * Tallies X errors in globals through Xlib's process-wide handler, so a nested counter would zero
 * the outer one's figures.
 */
#include "XErrors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace solvane::tests
{
namespace
{
std::atomic<int> count { 0 }, request { 0 };
XErrorHandler before = nullptr;

int noteError (Display*, XErrorEvent* event)
{
    ++count;
    request = event->request_code;
    // Xlib ignores this value; returning at all keeps the process running, where the default
    // handler exits.
    return 0;
}
} // namespace

XErrorCount::XErrorCount()
{
    count = 0;
    request = 0;
    before = XSetErrorHandler (noteError);
}

XErrorCount::~XErrorCount()
{
    XSetErrorHandler (before);
}

int XErrorCount::errors() const
{
    return count.load();
}

int XErrorCount::lastRequest() const
{
    return request.load();
}
} // namespace solvane::tests
