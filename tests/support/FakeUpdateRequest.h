#pragma once
// An update request answered from memory, for the update checker's users in tests; it can
// block in connect (ignoring cancel) and report when it has been destroyed.
#include "update/UpdateChecker.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

namespace solvane::tests
{
// An in-memory answer; optionally it blocks in connect until released, ignoring cancel.
struct FakeRequest : tarnwick::appkit::UpdateChecker::Request
{
    std::string body;
    int status = 200;
    std::shared_ptr<std::atomic<int>> blockMs;
    std::shared_ptr<std::atomic<bool>> finished;
    std::size_t at = 0;

    ~FakeRequest() override
    {
        if (finished)
            *finished = true;
    }
    bool connect() override
    {
        if (blockMs)
            juce::Thread::sleep (*blockMs);
        return true;
    }
    int statusCode() override { return status; }
    int read (void* buffer, int max) override
    {
        const auto n = std::min ((std::size_t) max, body.size() - at);
        std::memcpy (buffer, body.data() + at, n);
        at += n;
        return (int) n;
    }
    bool ended() override { return at == body.size(); }
    void cancel() override {}
};

} // namespace solvane::tests
