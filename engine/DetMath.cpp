#include "engine/DetMath.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace tarnwick::core::det
{
namespace
{

// Round half away from zero, then truncate toward zero.
int64_t roundHalfAway (double y)
{
    return static_cast<int64_t> (y >= 0.0 ? y + 0.5 : y - 0.5);
}

double fromBits (uint64_t bits)
{
    double d;
    std::memcpy (&d, &bits, sizeof d);
    return d;
}

struct Reduced
{
    double s; // sine kernel of the reduced argument
    double c; // cosine kernel of the reduced argument
    int q;    // quadrant, k mod 4
};

// Cody-Waite reduction by pi/2 in three parts, then the Taylor kernels.
Reduced reduce (double x)
{
    const int64_t k = roundHalfAway (x * 0.6366197723675814);
    const double kd = static_cast<double> (k);
    double r = x + kd * -1.5707963267341256;
    r = r + kd * -6.077100506303966e-11;
    r = r + kd * -2.0222662487959506e-21;
    const double z = r * r;

    static constexpr double kSinTerms[] = { 1.6059043836821613e-10, -2.505210838544172e-08, 2.7557319223985893e-06,
                                            -0.0001984126984126984, 0.008333333333333333 };
    double w = z * -7.647163731819816e-13;
    for (double c : kSinTerms)
        w = (w + c) * z;
    w = w + -0.16666666666666666;
    const double s = r + w * (z * r);

    static constexpr double kCosTerms[] = { -1.1470745597729725e-11, 2.08767569878681e-09, -2.7557319223985894e-07,
                                            2.48015873015873e-05, -0.001388888888888889, 0.041666666666666664, -0.5 };
    w = z * 4.779477332387385e-14;
    for (double c : kCosTerms)
        w = (w + c) * z;
    const double cs = w + 1.0;

    return { s, cs, static_cast<int> (k & 3) };
}

bool outOfRange (double x)
{
    return x != x || x >= 16777216.0 || x <= -16777216.0;
}

} // namespace

double sin (double x)
{
    if (outOfRange (x))
        return std::numeric_limits<double>::quiet_NaN();
    const Reduced r = reduce (x);
    switch (r.q)
    {
        case 0: return r.s;
        case 1: return r.c;
        case 2: return -r.s;
        default: return -r.c;
    }
}

double cos (double x)
{
    if (outOfRange (x))
        return std::numeric_limits<double>::quiet_NaN();
    const Reduced r = reduce (x);
    switch (r.q)
    {
        case 0: return r.c;
        case 1: return -r.s;
        case 2: return -r.c;
        default: return r.s;
    }
}

double exp2 (double x)
{
    if (x != x)
        return x;
    if (x >= 1024.0)
        return std::numeric_limits<double>::infinity();
    if (x <= -1075.0)
        return 0.0;

    const int64_t n = roundHalfAway (x);
    const double r = (x - static_cast<double> (n)) * 0.6931471805599453;

    static constexpr double kExpTerms[] = { 2.08767569878681e-09, 2.505210838544172e-08, 2.755731922398589e-07,
                                            2.7557319223985893e-06, 2.48015873015873e-05, 0.0001984126984126984,
                                            0.001388888888888889, 0.008333333333333333, 0.041666666666666664,
                                            0.16666666666666666, 0.5 };
    double p = 1.6059043836821613e-10 * r;
    for (double ci : kExpTerms)
        p = (p + ci) * r;
    p = (p + 1.0) * r;
    double series = 1.0 + p;

    int64_t e = n;
    if (e == 1024)
    {
        // 1023.5 <= x < 1024: 2^1024 itself is not a double, but 2^x is, since
        // the series is below 1 here. Doubling the series is exact, so the
        // result is the same as series * 2^1024 would be.
        series = series * 2.0;
        e = 1023;
    }

    double scale;
    if (e >= -1022)
        scale = fromBits (static_cast<uint64_t> (e + 1023) << 52);
    else if (e >= -1074)
        scale = fromBits (uint64_t { 1 } << (e + 1074));
    else
        scale = 0.0;
    return series * scale;
}

} // namespace tarnwick::core::det
