// Counts heap allocations on the current thread while a counter lives, and keeps the size of
// the largest. The test programs that use it link tests/support/CountingNew.cpp, which
// replaces the global operator new.
#pragma once

#include <cstddef>

namespace solvane::tests
{

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const;
    // The largest request in bytes (0 when none).
    std::size_t largest() const;
};

} // namespace solvane::tests
