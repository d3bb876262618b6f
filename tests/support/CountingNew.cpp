// Replaces the global operator new of a test program so that an AllocationCounter can see
// allocations. Only the thread that holds a counter is counted, so other threads (timers,
// the message thread) do not disturb a measurement.
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{

// Each thread has one set of these three, shared by the counters on it, so keep one counter at a
// time: a second would zero the first's tallies and stop its counting when destroyed.
thread_local bool armed = false;
thread_local int allocations = 0;
thread_local std::size_t largestRequest = 0;

// Runs inside operator new, so it must not allocate. It is called before the memory is obtained,
// so a request that then fails is counted too.
void counted (std::size_t size)
{
    if (armed)
    {
        ++allocations;
        largestRequest = std::max (largestRequest, size);
    }
}

void* allocate (std::size_t size)
{
    counted (size);
    // malloc may return null for zero bytes, which would look like a failure here, so one byte is
    // asked for instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
    counted (size);
    const std::size_t a = std::max (static_cast<std::size_t> (align), sizeof (void*));
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
    // become 128, while the tally keeps 100.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace solvane::tests
{

AllocationCounter::AllocationCounter()
{
    allocations = 0;
    largestRequest = 0;
    armed = true;
}

AllocationCounter::~AllocationCounter() { armed = false; }

// Reads the calling thread's tally, so ask on the thread that made the counter.
int AllocationCounter::count() const { return allocations; }

std::size_t AllocationCounter::largest() const { return largestRequest; }

} // namespace solvane::tests

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so failure becomes null.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t align) { return allocateAligned (size, align); }
void* operator new[] (std::size_t size, std::align_val_t align) { return allocateAligned (size, align); }
// Memory from both malloc and aligned_alloc goes back through free, so the delete forms can ignore
// size and alignment.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
