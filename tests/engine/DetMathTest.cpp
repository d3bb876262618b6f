/*
 * Pins down exp2, sin and cos of the det namespace in three ways: results at special arguments,
 * closeness to the standard library, and recorded bit patterns. The closeness checks on exp2 count
 * ulps through bitsOf, while those on sin and cos use absolute tolerances, since a relative
 * measure breaks down near their zeros. The last test compares bits directly and allows no
 * tolerance.
 */
#include "engine/DetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace solvane::tests
{
namespace det = tarnwick::core::det;

namespace
{

uint64_t bitsOf (double d)
{
    uint64_t b;
    // Copying the bytes is the defined way to see a double's bits; reading it through a uint64_t
    // pointer would break the aliasing rules.
    std::memcpy (&b, &d, sizeof b);
    return b;
}

// Distance in units in the last place between two finite doubles of one sign.
int64_t ulpDistance (double a, double b)
{
    // Neighbouring doubles of one sign have neighbouring bit patterns, so the integer difference
    // counts the steps between them: 1.0 and the next double above it give 1.
    return std::llabs (static_cast<int64_t> (bitsOf (a)) - static_cast<int64_t> (bitsOf (b)));
}

} // namespace

TEST (DetMath, Exp2ExactAndLimitValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double x;
        double expected;
    };
    // The lower limit turns on rounding: 2^-1074 is the smallest subnormal, and 2^-1075 is exactly
    // half of it, a tie that rounds to the even neighbour, 0.
    const std::vector<Case> cases = {
        { 0.0, 1.0 },
        { 1.0, 2.0 },
        { -1.0, 0.5 },
        { 12.0 / 12.0, 2.0 },
        { 10.0, 1024.0 },
        { -3.0, 0.125 },
        { 1024.0, inf },
        { 5000.0, inf },
        { inf, inf },
        { -1075.0, 0.0 },
        { -2000.0, 0.0 },
        { -inf, 0.0 },
        { -1074.0, std::numeric_limits<double>::denorm_min() },
        { -1022.0, std::numeric_limits<double>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (det::exp2 (c.x), c.expected) << "x = " << c.x;
    // NaN compares unequal to itself, so this case cannot be a row of the table.
    EXPECT_TRUE (std::isnan (det::exp2 (std::numeric_limits<double>::quiet_NaN())));
}

TEST (DetMath, Exp2IsExactAtEveryNormalInteger)
{
    // -1022 to 1023 are the exponents of normal doubles, where a power of two has an exact
    // representation and no tolerance is due.
    for (int n = -1022; n <= 1023; ++n)
        ASSERT_EQ (det::exp2 (n), std::ldexp (1.0, n)) << "n = " << n;
}

TEST (DetMath, Exp2MatchesTheLibraryWithinAnUlp)
{
    EXPECT_LE (ulpDistance (det::exp2 (0.5), std::sqrt (2.0)), 1);
    // The shifter's use: semitones / 12 over the whole interval range and beyond.
    for (double x = -30.0; x <= 30.0; x += 0.0137)
        ASSERT_LE (ulpDistance (det::exp2 (x), std::exp2 (x)), 1) << "x = " << x;
}

TEST (DetMath, Exp2IsFiniteJustBelowTheOverflow)
{
    // 2^x for 1023.5 <= x < 1024 is a finite double and must be returned as one.
    for (double x : { 1023.0, 1023.4999999, 1023.5, 1023.75, 1023.9999999, std::nextafter (1024.0, 0.0) })
    {
        const double y = det::exp2 (x);
        // Infinity's bit pattern follows directly on that of the largest finite double, so a small
        // ulp distance alone would not rule out an overflow.
        ASSERT_TRUE (std::isfinite (y)) << "x = " << x;
        EXPECT_LE (ulpDistance (y, std::exp2 (x)), 1) << "x = " << x;
    }
}

TEST (DetMath, SinAndCosValues)
{
    EXPECT_EQ (det::sin (0.0), 0.0);
    EXPECT_EQ (det::cos (0.0), 1.0);
    const double pi = 3.141592653589793;
    struct Case
    {
        double x;
        double sin;
        double cos;
    };
    // The double pi / 2 is not quite the real number, so its true cosine is about 6e-17 rather
    // than 0. The tolerance of 1e-15 absorbs this.
    const std::vector<Case> cases = {
        { pi / 2, 1.0, 0.0 },
        { pi, 0.0, -1.0 },
        { -pi / 2, -1.0, 0.0 },
        { 3 * pi / 2, -1.0, 0.0 },
        { pi / 6, 0.5, std::sqrt (3.0) / 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (det::sin (c.x), c.sin, 1e-15) << "x = " << c.x;
        EXPECT_NEAR (det::cos (c.x), c.cos, 1e-15) << "x = " << c.x;
    }
}

TEST (DetMath, SinAndCosFollowTheLibraryOverTheRange)
{
    for (double x = -1000.0; x <= 1000.0; x += 0.7071)
    {
        ASSERT_NEAR (det::sin (x), std::sin (x), 2e-15) << "x = " << x;
        ASSERT_NEAR (det::cos (x), std::cos (x), 2e-15) << "x = " << x;
    }
    // 2^24 - 1, the last integer inside the domain: the next test expects NaN from 2^24 on. The
    // tolerance here is wider than the 2e-15 used up to 1000.
    const double big = 16777215.0;
    EXPECT_NEAR (det::sin (big), std::sin (big), 1e-9);
    EXPECT_NEAR (det::cos (-big), std::cos (-big), 1e-9);
}

TEST (DetMath, SinAndCosAreNaNOutsideTheirDomain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : { 16777216.0, -16777216.0, 1e300, inf, -inf, nan })
    {
        EXPECT_TRUE (std::isnan (det::sin (x))) << "x = " << x;
        EXPECT_TRUE (std::isnan (det::cos (x))) << "x = " << x;
    }
}

// Results recorded from a reference build: any platform, vector width or
// compiler setting that changes one bit fails here.
TEST (DetMath, SameBitsOnEveryBuild)
{
    struct Case
    {
        double x;
        uint64_t sinBits, cosBits, exp2Bits;
    };
    // The inputs carry up to 17 significant digits, enough to name one double exactly. The rows
    // for 7/12 and 19/12 share their exp2 mantissa and differ by one in the exponent;
    // 0x7ff0000000000000 is infinity, and 2^-1074.3 rounds up to the smallest subnormal, bits 1.
    const std::vector<Case> cases = {
        { 0.10000000000000001, 0x3fb98eaecb8bcb2cull, 0x3fefd712f9a817c0ull, 0x3ff125fbee250664ull },
        { -0.69999999999999996, 0xbfe49d6e694619b8ull, 0x3fe87996529f9d93ull, 0x3fe3b2c47bff8329ull },
        { 0.083333333333333329, 0x3fb54f03b8e67527ull, 0x3fefe3926f6bccdfull, 0x3ff0f38f92d97963ull },
        { 0.58333333333333337, 0x3fe1a03a65a5904aull, 0x3feab54c9da647a4ull, 0x3ff7f910d768cfb0ull },
        { 1.5833333333333333, 0x3fefff5b30cc5f8eull, 0xbf89acd474393a81ull, 0x4007f910d768cfb0ull },
        { -2, 0xbfed18f6ead1b446ull, 0xbfdaa22657537205ull, 0x3fd0000000000000ull },
        { 2.5, 0x3fe326af0dcfcab0ull, 0xbfe9a2f7ef858b7dull, 0x4016a09e667f3bccull },
        { -3.2999999999999998, 0x3fc43102cab70c87ull, 0xbfef996f2ca70bb6ull, 0x3fb9fdf8bcce533eull },
        { 12.345677999999999, 0xbfcc05185af55492ull, 0x3fef394fd07e24c5ull, 0x40b454fbe44282b9ull },
        { 100.25, 0xbfd1bf00980dc35dull, 0x3feebec72ba6b0ecull, 0x463306fe0a31b715ull },
        { -777.125, 0x3fed3ac15c06e916ull, 0xbfda0c81113b6624ull, 0x0f5d5818dcfba487ull },
        { 65536.5, 0x3fd0b8c9b549bc54ull, 0xbfeee37028eb1f04ull, 0x7ff0000000000000ull },
        { 1234567.875, 0xbfdecb02b0dab382ull, 0xbfec0d7657423e83ull, 0x7ff0000000000000ull },
        { 16777215, 0xbfee57ec08f9731bull, 0xbfd4532c3814aca4ull, 0x7ff0000000000000ull },
        { 1023.7, 0xbfdc5df922a004a9ull, 0x3fecaf59cb53f16eull, 0x7fe9fdf8bcce5424ull },
        { -1074.3, 0x3fbfd65d5152b5bcull, 0x3fefc066eb9425d9ull, 0x0000000000000001ull },
    };
    // With no rows the loop below would pass without checking anything.
    ASSERT_FALSE (cases.empty());
    for (const auto& c : cases)
    {
        // Comparing bits also tells -0 from +0, which compare equal as doubles.
        EXPECT_EQ (bitsOf (det::sin (c.x)), c.sinBits) << "sin " << c.x;
        EXPECT_EQ (bitsOf (det::cos (c.x)), c.cosBits) << "cos " << c.x;
        EXPECT_EQ (bitsOf (det::exp2 (c.x)), c.exp2Bits) << "exp2 " << c.x;
    }
}

} // namespace solvane::tests
