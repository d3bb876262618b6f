#include "engine/DuckCuts.h"
#include "engine/DuckDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace solvane::tests
{
using tarnwick::space::solvane::DuckDetector;
namespace duckcuts = tarnwick::space::solvane::duckcuts;

namespace
{

// Every float of a domain takes seconds in an optimised build; under the sanitizers every
// 16th.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kStride = 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uint32_t kStride = 16;
#else
constexpr uint32_t kStride = 1;
#endif
#else
constexpr uint32_t kStride = 1;
#endif

uint32_t bitsOf (float f)
{
    uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

float floatOf (uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

// The floats with bits first..last (every kStride-th, the last included) that `ours` is sure
// of and where it differs from the library's function, the first few of them: in chunks, ours
// first over a whole chunk (its steps then overlap), and the library after.
template<typename Ours, typename Library>
std::vector<float> mismatches (uint64_t first, uint64_t last, Ours ours, Library library)
{
    constexpr int kChunk = 256; // groups of four
    duckcuts::Floats4 x[kChunk], y[kChunk];
    duckcuts::Ints4 unsure[kChunk];
    std::vector<float> found;
    for (uint64_t u = first; u <= last;)
    {
        int groups = 0;
        for (; groups < kChunk && u <= last; ++groups, u += 4 * uint64_t { kStride })
        {
            for (int l = 0; l < 4; ++l)
                x[groups][l] = floatOf (static_cast<uint32_t> (std::min (u + l * uint64_t { kStride }, last)));
            ours (x[groups], y[groups], unsure[groups]);
        }
        for (int g = 0; g < groups; ++g)
            for (int l = 0; l < 4; ++l)
                if (unsure[g][l] == 0 && bitsOf (y[g][l]) != bitsOf (library (x[g][l])) && found.size() < 5)
                    found.push_back (x[g][l]);
    }
    return found;
}

// mismatches over first..last in parallel parts.
template<typename Ours, typename Library>
void expectSureLanesMatch (uint32_t first, uint32_t last, Ours ours, Library library)
{
    constexpr int kParts = 8;
    const uint64_t part = ((uint64_t { last } - first + 1) / kParts + 4 * kStride - 1) / (4 * kStride) * (4 * kStride);
    std::vector<std::vector<float>> found (kParts);
    std::vector<std::thread> threads;
    for (int p = 0; p < kParts; ++p)
    {
        const uint64_t from = first + p * part;
        const uint64_t to = p == kParts - 1 ? last : std::min<uint64_t> (last, from + part - 1);
        threads.emplace_back ([&, p, from, to]
                              { found[static_cast<size_t> (p)] = mismatches (from, to, ours, library); });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<float>& f : found)
        for (const float x : f)
            ADD_FAILURE() << std::hexfloat << "at " << x << ": ours differs from the library's " << library (x);
}

} // namespace

TEST (DuckCuts, Log2IsTheLibrarysOnEveryFloatFromOneToTen)
{
    expectSureLanesMatch (
        bitsOf (1.0f) + 1, bitsOf (10.0f) - 1,
        [] (const duckcuts::Floats4& x, duckcuts::Floats4& y, duckcuts::Ints4& unsure)
        { duckcuts::log2Of (x, y, unsure); },
        [] (float x)
        { return std::log2 (x); });
}

TEST (DuckCuts, Exp2IsTheLibrarysOnEveryFloatFromMinusFourToZero)
{
    // From -0 down to -4 (the bits of negative floats grow with their magnitude), and +0.
    expectSureLanesMatch (
        bitsOf (-0.0f), bitsOf (-4.0f),
        [] (const duckcuts::Floats4& x, duckcuts::Floats4& y, duckcuts::Ints4& unsure)
        { duckcuts::exp2Of (x, y, unsure); },
        [] (float x)
        { return std::exp2 (x); });
    duckcuts::Floats4 y;
    duckcuts::Ints4 unsure;
    duckcuts::exp2Of (duckcuts::Floats4 {}, y, unsure);
    EXPECT_EQ (bitsOf (y[0]), bitsOf (1.0f));
    EXPECT_EQ (unsure[0], 0);
}

namespace
{

struct Level
{
    float envelope, threshold, amount;
};

// cuts over the levels against cutOf on each: the gains and the deepest db, bit for bit, from
// several starting depths.
void expectCutsAsCutOf (const std::vector<Level>& levels)
{
    const int n = static_cast<int> (levels.size());
    std::vector<float> envelopes, thresholds, amounts;
    for (const Level& v : levels)
    {
        envelopes.push_back (v.envelope);
        thresholds.push_back (v.threshold);
        amounts.push_back (v.amount);
    }
    for (const float start : { 0.0f, -0.0f, -3.0f, -30.0f })
    {
        std::vector<float> gains (levels.size(), -1.0f);
        float deepest = start;
        DuckDetector::Run::cuts (envelopes.data(), thresholds.data(), amounts.data(), gains.data(), n, deepest);

        float want = start;
        for (int i = 0; i < n; ++i)
        {
            const Level& v = levels[static_cast<size_t> (i)];
            const DuckDetector::Cut c = DuckDetector::Run::cutOf (v.envelope, v.threshold, v.amount);
            const float gain = v.amount != 0.0f ? c.gain : 1.0f;
            if (v.amount != 0.0f)
                want = std::min (want, c.db);
            ASSERT_EQ (bitsOf (gains[static_cast<size_t> (i)]), bitsOf (gain))
                << std::hexfloat << "sample " << i << ": envelope " << v.envelope << ", threshold " << v.threshold
                << ", amount " << v.amount;
        }
        EXPECT_EQ (bitsOf (deepest), bitsOf (want)) << std::hexfloat << deepest << " against " << want;
    }
}

} // namespace

TEST (DuckCuts, AreCutOfsCutsAtTheEdges)
{
    const float justOverHalf = std::nextafter (0.5f, 1.0f);
    const float justUnderTen = std::nextafter (1.25f, 0.0f); // over 0.125
    const std::vector<Level> edges = {
        { 0.5f, 0.5f, 1.0f },         // ratio exactly 1: no cut, a db of -0
        { justOverHalf, 0.5f, 1.0f }, // just over 1: the smallest cut
        { 0.55f, 0.5f, 1.0f },        // 1.1, where the library's log2 decides
        { 0.6f, 0.5f, 0.5f },         // 1.2
        { 1.25f, 0.125f, 1.0f },      // exactly 10: the full cut
        { justUnderTen, 0.125f, 1.0f },
        { 2.0f, 0.125f, 0.75f }, // over 10
        { 0.5f, 0.125f, 0.0f },  // no amount: gain 1, no db
        { 0.0f, 0.001f, 1.0f },  // silence at the floor
        { 0.3f, 0.1f, 1e-30f },  // a cut too small to change the gain
        { 0.3f, 0.1f, 1e-4f },
        { 0.9f, 0.16f, 1.0f },
        { 0.01f, 0.001f, 0.25f },
    };
    // Each case at each lane of a vector and in the tail after the last one.
    for (size_t shift = 0; shift < 5; ++shift)
    {
        std::vector<Level> levels (shift, Level { 0.2f, 0.1f, 0.5f });
        levels.insert (levels.end(), edges.begin(), edges.end());
        expectCutsAsCutOf (levels);
    }
}

TEST (DuckCuts, AreCutOfsCutsOverManyLevels)
{
    // Ratios from 1/2 to 20 spread evenly in decibels, amounts from none to full.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> decades (-0.3f, 1.3f), level (-3.0f, 0.0f), amount (0.0f, 1.0f);
    std::vector<Level> levels;
    for (int i = 0; i < 200000; ++i)
    {
        const float threshold = std::pow (10.0f, level (random));
        const float a = i % 7 == 0 ? 0.0f : (i % 11 == 0 ? 1.0f : amount (random));
        levels.push_back ({ threshold * std::pow (10.0f, decades (random)), threshold, a });
    }
    expectCutsAsCutOf (levels);
}

} // namespace solvane::tests
