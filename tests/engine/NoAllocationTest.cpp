// Counts heap allocations while armed: replacing the global operator new affects the
// whole test program, so the counter only counts between arm() and disarm().
#include "engine/SolvaneEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<bool> armed{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    if (armed.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    if (armed.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace tarnwick::space::engines;

// After prepare, nothing on the audio thread allocates: runs of any length, new settings
// (voice B starting, gliding and stopping, every delay changing), and resets.
TEST(EngineAllocation, NothingAfterPrepare)
{
    Solvane engine;
    engine.prepare(48000.0);
    std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
    for (size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
        inR[i] = -inL[i];
    }
    Knobs knobs;
    SolvaneKnobs own;

    allocations = 0;
    armed = true;
    const int lengths[] = {1, 63, 64, 65, 512, 4096, 0};
    for (int step = 0; step < 12; ++step)
    {
        knobs.predelay = 10.0 * step;
        knobs.mod = 0.2 * step;
        knobs.tone = 2000.0 + 1000.0 * step;
        own.interval = step % 2 == 0 ? 12 : -7;
        own.voiceB = step % 3 == 0 ? 0 : 5 + step;
        own.bloom = 25.0 * step;
        own.amount = 0.1 * step;
        engine.snap = step == 5;
        engine.setKnobs(knobs, 0.5 + step, own);
        for (int n : lengths)
            engine.run(inL.data(), inR.data(), outL.data(), outR.data(), n);
        if (step == 7)
            engine.reset();
    }
    armed = false;
    EXPECT_EQ(allocations.load(), 0);
}
