// Counts heap allocations on the current thread while a counter lives. The test programs
// that use it link tests/support/CountingNew.cpp, which replaces the global operator new.
#pragma once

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
};

} // namespace solvane::tests
