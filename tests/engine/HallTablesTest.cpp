/*
 * Checks the gain lookup tableCoeff (line, T, tone), its low-T companion lowCoeff and the two
 * output tap tables. Some tests read the table arrays directly and compare them with the lookups;
 * others use fixed expected values or properties of the curve, such as its range, its growth with
 * T and the agreement where the two grids meet. The tests share no state and need no setup.
 */
#include "engine/HallTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solvane::tests
{
using namespace tarnwick::space::engines;

TEST (HallTables, EngineLookups)
{
    struct Case
    {
        double t, tone, expected;
    };
    const std::vector<Case> cases = {
        { 4.0, 8890.0, 0.728812 },
        { 4.0, 20000.0, 0.707627 },
        { 10.0, 8890.0, 0.894902 },
        { 1.0, 7407.407407407407, 0.251023 },
        { 0.3, 8890.0, 0.017658 },
        { 0.25, 8890.0, 0.010038 },
    };
    // The expected values carry six decimals, so 5e-7 is half a unit in their last place.
    for (const auto& c : cases)
        EXPECT_NEAR (tableCoeff (4, c.t, c.tone), c.expected, 5e-7) << "T " << c.t << " tone " << c.tone;
}

TEST (HallTables, LookupsBeyondTheGridHoldTheEdge)
{
    struct Case
    {
        double t, tone, sameAsT, sameAsTone;
    };
    // Each row pairs a point off the grid with the edge point it must equal: T holds at 10 above
    // and at 0.1103... below, tone at 20000 above and at 1500 below.
    const std::vector<Case> cases = {
        { 25.0, 8890.0, 10.0, 8890.0 },
        { 1000.0, 12000.0, 10.0, 12000.0 },
        { 3.0, 30000.0, 3.0, 20000.0 },
        { 3.0, 900.0, 3.0, 1500.0 },
        { 0.05, 9000.0, 0.11037837291689719, 9000.0 },
    };
    for (int line : { 4, 5, 6 })
        for (const auto& c : cases)
            EXPECT_EQ (tableCoeff (line, c.t, c.tone), tableCoeff (line, c.sameAsT, c.sameAsTone))
                << "line " << line << " T " << c.t << " tone " << c.tone;
}

TEST (HallTables, GridPointsReturnTheirEntries)
{
    for (int line = 0; line < 7; ++line)
        for (int row = 0; row < 11; ++row)
            for (int col = 0; col < 8; ++col)
            {
                const double entry = table::kDecay[(line * 11 + row) * 8 + col];
                EXPECT_NEAR (tableCoeff (line, table::kT[row], table::kTone[col]), entry, entry * 1e-12)
                    << line << " " << row << " " << col;
            }
    for (int line = 4; line < 7; ++line)
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 8; ++col)
            {
                const double entry = table::kDecayLow[((line - 4) * 4 + row) * 8 + col];
                EXPECT_NEAR (tableCoeff (line, table::kTLow[row], table::kTone[col]), entry, entry * 1e-12)
                    << line << " low " << row << " " << col;
            }
}

TEST (HallTables, GainGrowsWithDecayTimeAndStaysInRange)
{
    for (int line = 0; line < 7; ++line)
        for (double tone : { 1500.0, 7407.407407407407, 8890.0, 20000.0 })
        {
            double previous = 0.0;
            // Steps of 5 % from 0.1 to 12 cover the held edges at both ends as well as the change
            // of grid at 0.4.
            for (double t = 0.1; t <= 12.0; t *= 1.05)
            {
                const double g = tableCoeff (line, t, tone);
                // Lines 4..6 are floored by the linear blend; lines 0..3 may dip just below 0.005
                // between two rows of 0.005, as a log-times-T blend does.
                ASSERT_GE (g, line >= 4 ? 0.005 - 1e-12 : 0.0045) << line << " " << t;
                ASSERT_LT (g, 1.0) << line << " " << t;
                if (line >= 4)
                {
                    ASSERT_GE (g, previous - 1e-12) << line << " " << t << " " << tone;
                }
                previous = g;
            }
        }
}

TEST (HallTables, LowLookupMeetsTheGridAtItsEdge)
{
    // At 0.4 s the two lookups differ only by their linear floors (a few 1e-5).
    for (int line : { 4, 5, 6 })
        for (double tone : { 1500.0, 8890.0, 20000.0 })
        {
            EXPECT_NEAR (lowCoeff (line, 0.4, tone), tableCoeff (line, 0.4, tone), 1e-4) << tone;
            // Just below 0.4 tableCoeff must already match the low lookup, to a far tighter bound
            // than the one above.
            EXPECT_NEAR (tableCoeff (line, std::nextafter (0.4, 0.0), tone), lowCoeff (line, 0.4, tone), 1e-12) << tone;
        }
}

TEST (HallTables, TapTablesReadEveryLineWithUnitSigns)
{
    for (const HallTap* taps : { kHallTapsL, kHallTapsR })
        for (int i = 0; i < kHallTapCount; ++i)
        {
            EXPECT_LE (taps[i].line, 5u);
            EXPECT_EQ (std::fabs (taps[i].sign), 1.0f);
            EXPECT_GT (taps[i].delay, 0);
        }
    EXPECT_EQ (kHallTapsL[9].delay, 1066);
    EXPECT_EQ (kHallTapsR[4].delay, 3100);
}

} // namespace solvane::tests
