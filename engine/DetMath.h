#pragma once

// Sine, cosine and power of two that give the same bits on every machine:
// a fixed sequence of double operations, each rounded before the next, with
// no call into the platform's maths library.
namespace tarnwick::core::det
{

// Sine of x in radians; NaN for NaN or |x| >= 2^24.
double sin (double x);

// Cosine of x in radians; NaN for NaN or |x| >= 2^24.
double cos (double x);

// 2 to the power x; +infinity once 2^x overflows, 0 for x <= -1075, NaN for NaN.
double exp2 (double x);

} // namespace tarnwick::core::det
