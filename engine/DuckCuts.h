#pragma once

#include "engine/Lanes.h"

namespace tarnwick::space::solvane::duckcuts
{

// log2 and exp2 of four floats at a time for the duck's cuts, evaluated in double lanes to
// far beyond float precision and rounded to float. Rounded so, they give the maths library's
// float results, except where the double result lies very near the midpoint between two
// floats: there the library's own error decides which way it rounds. Such lanes are marked
// `unsure`, and the caller takes their results from the library itself.

using engines::lanes::Doubles4;
using engines::lanes::Floats4;
using engines::lanes::Mask4;
typedef int Ints4 __attribute__ ((vector_size (16)));

// Below this log2f's own error reaches far from the midpoints (its result nears 0): the
// library decides there.
constexpr float kLog2SureFrom = 1.2f;

// How near a midpoint counts as unsure, in 2^-29 of a float ulp (the bits of a double under
// a float's last bit). Every float of the domains was checked against the library, in its
// FMA and its plain version: log2f's results that differ from these lie within 0.0152 ulp of
// a midpoint for x in [1.2, sqrt 2) and [2, 2 sqrt 2), within 0.0076 ulp for the other x
// from sqrt 2 on, and exp2f's within 0.0017 ulp. Each margin is twice that or more.
constexpr int kLog2Margin = 1 << 23;      // 0.0156 ulp
constexpr int kLog2MarginLower = 1 << 24; // 0.031 ulp, for x in [1.2, sqrt 2) and [2, 2 sqrt 2)
constexpr int kExp2Margin = 1 << 21;      // 0.0039 ulp

// (Vectors go in and out by reference: these are inlined into each vector unit's version of
// the caller, and no call passes a wide vector by value.)

inline void widen (const Floats4& f, Doubles4& d) { d = Doubles4 { f[0], f[1], f[2], f[3] }; }

// The lanes of y within `margin` of a float rounding midpoint (the bits under a float's last
// bit, all in the low half of the double).
inline void nearMidpoint (const Doubles4& y, const Ints4& margin, Ints4& near)
{
    const Ints4 fromMidpoint = (SOLVANE_CONVERT ((Mask4) y, Ints4) & 0x1fffffff) - 0x10000000;
    near = (fromMidpoint < margin) & (fromMidpoint > -margin);
}

// log2 of each lane of x, for lanes in [1, 10): x = 2^e m with m in [sqrt(1/2), sqrt(2)), and
// log2 m = t P(t^2) with t = (m - 1) / (m + 1), |t| < 0.172, and P of degree 5 fitted to
// 2^-46. Unsure: near a midpoint (by its margin) or under kLog2SureFrom.
inline void log2Of (const Floats4& x, Floats4& y, Ints4& unsure)
{
    const Ints4 bits = (Ints4) x;
    const Floats4 mantissa = (Floats4) ((bits & 0x007fffff) | 0x3f800000); // [1, 2)
    const Ints4 high = mantissa > 1.41421356f;
    const Floats4 m = high ? mantissa * 0.5f : mantissa;
    const Ints4 e = ((bits >> 23) - 127) - high;

    Doubles4 md;
    widen (m, md);
    const Doubles4 t = (md - 1.0) / (md + 1.0);
    const Doubles4 z = t * t;
    // By Estrin's scheme: a short chain of dependent operations.
    const Doubles4 z2 = z * z;
    const Doubles4 z4 = z2 * z2;
    const Doubles4 p01 = z * 0.9617966941123595 + 2.8853900817778504;
    const Doubles4 p23 = z * 0.41220922733052445 + 0.5770779426302618;
    const Doubles4 p45 = z * 0.28288718263073565 + 0.3199066608891474;
    const Doubles4 p = (z2 * p23 + p01) + z4 * p45;
    const Doubles4 yd = SOLVANE_CONVERT (e, Doubles4) + t * p;

    y = SOLVANE_CONVERT (yd, Floats4);
    const Ints4 lower = (e < 2) & ~high; // m >= 1 and e <= 1
    nearMidpoint (yd, lower ? Ints4 {} + kLog2MarginLower : Ints4 {} + kLog2Margin, unsure);
    unsure |= x < kLog2SureFrom;
}

// exp2 of each lane of x, for lanes in [-4, 0]: x = k + f with k the nearest integer and
// |f| <= 1/2, 2^f by a polynomial of degree 9 fitted to 2^-45, and 2^k exact. Unsure: near a
// midpoint.
inline void exp2Of (const Floats4& x, Floats4& y, Ints4& unsure)
{
    const Floats4 kf = (x + 12582912.0f) - 12582912.0f;                          // to the nearest integer (1.5 x 2^23)
    const Floats4 scale = (Floats4) ((SOLVANE_CONVERT (kf, Ints4) + 127) << 23); // 2^k

    Doubles4 xd, kd, sd;
    widen (x, xd);
    widen (kf, kd);
    widen (scale, sd);
    const Doubles4 f = xd - kd; // exact
    // By Estrin's scheme: a short chain of dependent operations.
    const Doubles4 f2 = f * f;
    const Doubles4 f4 = f2 * f2;
    const Doubles4 f8 = f4 * f4;
    const Doubles4 p01 = f * 0.6931471805599462 + 1.0000000000000135;
    const Doubles4 p23 = f * 0.05550410866465167 + 0.2402265069564034;
    const Doubles4 p45 = f * 0.0013333558200794592 + 0.009618129193934313;
    const Doubles4 p67 = f * 1.5252672924850737e-05 + 0.0001540343375125101;
    const Doubles4 p89 = f * 1.0205905413765595e-07 + 1.325964524488711e-06;
    const Doubles4 p = ((f2 * p23 + p01) + f4 * (f2 * p67 + p45)) + f8 * p89;
    const Doubles4 yd = p * sd;

    y = SOLVANE_CONVERT (yd, Floats4);
    nearMidpoint (yd, Ints4 {} + kExp2Margin, unsure);
}

} // namespace tarnwick::space::solvane::duckcuts
