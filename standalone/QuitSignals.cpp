/*
 * Carries a quit signal from the handler to a callback run by the message loop. install() opens
 * the pipe, watches its read end and puts the handlers in; drain() empties the pipe and makes the
 * call. The pipe and the earlier handlers are shared by the whole process, so only one object may
 * be installed at a time.
 */
#include "standalone/QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace juce
{
namespace
{
// One pipe for the process: a signal handler has no object to talk to.
int wakePipe[2] = { -1, -1 };
struct sigaction previousInt
{
}, previousTerm {};

extern "C" void onQuitSignal (int)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
    errno = saved;
}
} // namespace

QuitSignals::~QuitSignals()
{
    remove();
}

bool QuitSignals::install (std::function<void()> onQuit)
{
    remove();
    quit = std::move (onQuit);

    if (::pipe (wakePipe) != 0)
        return false;

    // Non-blocking, so that the handler never waits on a full pipe and the loop in drain() ends
    // once the pipe is empty.
    for (const int fd : wakePipe)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }

    LinuxEventLoop::registerFdCallback (wakePipe[0], [this] (int)
                                        { drain(); });

    struct sigaction action
    {
    };
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    // Lets restartable system calls carry on after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, &previousInt);
    ::sigaction (SIGTERM, &action, &previousTerm);
    installed = true;
    return true;
}

void QuitSignals::remove()
{
    if (! installed)
        return;

    ::sigaction (SIGINT, &previousInt, nullptr);
    ::sigaction (SIGTERM, &previousTerm, nullptr);
    // The earlier handlers are back by now, so a new signal no longer writes to the descriptors
    // closed below.
    LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    installed = false;
}

void QuitSignals::drain()
{
    char bytes[16];
    bool any = false;

    // Signals that arrive close together merge: three waiting bytes still give one call.
    while (::read (wakePipe[0], bytes, sizeof (bytes)) > 0)
        any = true;

    if (any && quit)
        quit();
}
} // namespace juce
