/*
 * Passes jobs to a single thread through three flags guarded by one mutex. post() sets `pending`
 * and wakes run(), which swaps it for `running`, does the job with the mutex released, then clears
 * the flag and wakes waitIdle(). `landed` is called after that, so it may post the next job
 * itself, and waitIdle() can return before `landed` has finished.
 */
#include "editor/FrameWorker.h"

#include <pthread.h>

namespace solvane::ui
{
FrameWorker::FrameWorker (std::function<void()> j, std::function<void()> l)
    : job (std::move (j)),
      landed (std::move (l))
{
    thread = std::thread ([this]
                          { run(); });
}

FrameWorker::~FrameWorker()
{
    {
        std::unique_lock lock (mutex);
        stop = true;
    }
    wake.notify_one();
    thread.join();
}

bool FrameWorker::post()
{
    {
        std::lock_guard lock (mutex);
        if (pending || running || stop)
            return false;
        pending = true;
    }
    wake.notify_one();
    return true;
}

bool FrameWorker::busy() const
{
    std::lock_guard lock (mutex);
    return pending || running;
}

void FrameWorker::waitIdle() const
{
    std::unique_lock lock (mutex);
    idle.wait (lock, [this]
               { return ! pending && ! running; });
}

void FrameWorker::run()
{
    pthread_setname_np (pthread_self(), "sky frames");
    std::unique_lock lock (mutex);
    for (;;)
    {
        wake.wait (lock, [this]
                   { return pending || stop; });
        // A pending job wins over `stop`, so a job posted before destruction still runs before the
        // thread ends.
        if (! pending)
            return;
        pending = false;
        running = true;
        lock.unlock();
        job();
        lock.lock();
        running = false;
        idle.notify_all();
        lock.unlock();
        if (landed)
            landed();
        lock.lock();
    }
}
} // namespace solvane::ui
