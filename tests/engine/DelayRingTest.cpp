/*
 * Checks a float ring whose size is a power of two and which is indexed by running 32-bit
 * positions. The tests on contents prepare a ring first, because that sets its size, then store a
 * run with write or writeFlushed and compare what comes back by run or by index.
 */
#include "engine/DelayRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace solvane::tests
{
using tarnwick::space::engines::DelayRing;

TEST (DelayRing, SizeIsTheSmallestPowerOfTwoAtLeastTheMinimum)
{
    // A minimum of 0 still gives one slot, with mask 0. 57601 lies above 2^15 = 32768 and so needs
    // 65536.
    const struct
    {
        double minimum;
        uint32_t size;
    } cases[] = { { 0.0, 1 }, { 1.0, 1 }, { 1.5, 2 }, { 16.0, 16 }, { 17.0, 32 }, { 57601.0, 65536 }, { 12010.0, 16384 } };
    for (const auto& c : cases)
    {
        DelayRing ring;
        ring.prepare (c.minimum);
        EXPECT_EQ (ring.size(), c.size) << c.minimum;
        EXPECT_EQ (ring.mask(), c.size - 1) << c.minimum;
        EXPECT_EQ (DelayRing::sizeFor (c.minimum), c.size) << c.minimum;
    }
}

TEST (DelayRing, RunsAcrossTheWrapKeepTheirOrder)
{
    // Positions run on past 2^32 and past the ring's end; reads and writes split there.
    const struct
    {
        const char* what;
        // With 16 slots, position 13 and length 6 use slots 13, 14, 15, 0, 1, 2. 0xfffffffd also
        // falls on slot 13, and as 2^32 is a multiple of 16 its run goes on at slot 0.
        uint32_t at;
        int length;
    } cases[] = {
        { "inside the ring", 2u, 5 },
        { "across the ring's end", 13u, 6 },
        { "a whole ring from the middle", 9u, 16 },
        { "across 2^32", 0xfffffffdu, 7 },
    };
    for (const auto& c : cases)
    {
        DelayRing ring;
        ring.prepare (16.0);
        std::vector<float> in (static_cast<size_t> (c.length)), out (in.size(), -1.0f);
        for (int i = 0; i < c.length; ++i)
            in[static_cast<size_t> (i)] = 1.0f + static_cast<float> (i);
        ring.write (c.at, in.data(), c.length);
        ring.read (out.data(), c.at, c.length);
        EXPECT_EQ (out, in) << c.what;
        for (int i = 0; i < c.length; ++i)
            EXPECT_EQ (ring[c.at + static_cast<uint32_t> (i)], in[static_cast<size_t> (i)]) << c.what << " sample " << i;
    }
}

TEST (DelayRing, FlushedWritesStoreTinyValuesAsZero)
{
    DelayRing ring;
    ring.prepare (8.0);
    // A magnitude of 1e-15 is kept, one just below it becomes 0. Starting at position 6 of 8
    // slots, the run also wraps after two samples.
    const float in[] = { 1e-15f, -1e-15f, 9.9e-16f, -9.9e-16f, 1e-30f, 0.5f, -2.0f, 1.1e-15f };
    const float kept[] = { 1e-15f, -1e-15f, 0.0f, 0.0f, 0.0f, 0.5f, -2.0f, 1.1e-15f };
    ring.writeFlushed (6u, in, 8);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ (ring[6u + i], kept[i]) << "sample " << i;

    ring.clear();
    for (uint32_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ (ring[i], 0.0f);
}

} // namespace solvane::tests
