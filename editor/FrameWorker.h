#pragma once
// One job at a time on a thread of its own: the owner posts the job when the worker is idle and
// learns when it has landed. The owner's thread never waits for the job unless it asks to
// (waitIdle), so a frame composed here costs the posting thread nothing.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace solvane::ui
{
class FrameWorker
{
public:
    // `job` runs on the worker for every post; `landed` runs on the worker right after it.
    FrameWorker (std::function<void()> job, std::function<void()> landed);
    // Waits for a job under way, then stops the thread.
    ~FrameWorker();

    // Starts the job unless one is under way; returns whether it started.
    bool post();
    // Whether a job is under way. Once false after a post, what the job wrote is the poster's.
    bool busy() const;
    // Waits until no job is under way.
    void waitIdle() const;

private:
    void run();

    const std::function<void()> job, landed;
    mutable std::mutex mutex;
    mutable std::condition_variable wake, idle;
    bool pending = false, running = false, stop = false;
    std::thread thread;
};
} // namespace solvane::ui
