// Counts heap allocations while armed: replacing the global operator new affects the
// whole test program, so the counter only counts between arm() and disarm().
#include "engine/SolvaneEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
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

// The whole chain around the engine.
#include "engine/Chain.h"

#include <memory>

// After prepare, the chain allocates nothing in process: stereo and mono calls longer
// and shorter than the prepared block, every setting changing, freezes pressed and
// released (voices alternating, fade-outs cut short), the duck, the bypass, non-finite
// samples and parameters.
TEST(ChainAllocation, NothingInProcessAfterPrepare)
{
    using tarnwick::space::solvane::Chain;
    using tarnwick::space::solvane::ChainParams;
    auto chain = std::make_unique<Chain>();
    chain->prepare(48000.0, 512);
    std::vector<float> left(4096), right(4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
        right[i] = i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : -left[i];
    }

    allocations = 0;
    armed = true;
    const int lengths[] = {1, 100, 512, 513, 4096, 0};
    for (int step = 0; step < 24; ++step)
    {
        ChainParams p;
        p.interval = step % 2 == 0 ? 24 : -12;
        p.voiceB = step % 3 == 0 ? 0 : 19;
        p.voiceBLevel = 0.0f;
        p.mod = 200.0f;
        p.density = 125.0f;
        p.bloom = 12.5f * step;
        p.decay = 0.5f + step;
        p.mix = 4.0f * step;
        p.output = step == 9 ? std::numeric_limits<float>::infinity() : step - 12.0f;
        p.duck = step % 4 == 0 ? 0.0f : 100.0f;
        p.freeze = step % 5 == 1 || step % 5 == 2 || step == 7;
        p.bypass = step >= 18 && step < 21;
        for (int n : lengths)
            chain->process(p, left.data(), step % 6 == 5 ? nullptr : right.data(), n);
    }
    armed = false;
    EXPECT_EQ(allocations.load(), 0);
}
