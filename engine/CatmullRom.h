#pragma once

namespace tarnwick::space::engines
{

// Four-point cubic (Catmull-Rom) interpolation between p1 (t = 0) and p2 (t = 1),
// with p0 before p1 and p3 after p2, evaluated by Horner's rule in double.
inline double catmullRom (double p0, double p1, double p2, double p3, double t)
{
    return p1 + t * (0.5 * (p2 - p0) + t * ((p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) + t * (1.5 * (p1 - p2) + 0.5 * (p3 - p0))));
}

// The same curve with each Horner stage computed in double and rounded to float.
inline float catmullRomFloatStages (float p0, float p1, float p2, float p3, float t)
{
    const double c1 = 0.5 * (static_cast<double> (p2) - p0);
    const double c2 = static_cast<double> (p0) - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    const double c3 = 1.5 * (static_cast<double> (p1) - p2) + 0.5 * (static_cast<double> (p3) - p0);
    const float h3 = static_cast<float> (c2 + t * c3);
    const float h2 = static_cast<float> (c1 + static_cast<double> (t) * h3);
    return static_cast<float> (p1 + static_cast<double> (t) * h2);
}

} // namespace tarnwick::space::engines
