/*
 * Turns corner frequencies into the coefficients tick runs on, and looks after its states. Each
 * recipe warps its corner by a tangent for setIntegrators, then picks the output mix. Recipes read
 * the sample rate, so prepare comes first and leaves old coefficients standing.
 */
#include "engine/Svf.h"

#include "engine/DspConstants.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::space::engines
{
namespace
{

double clampedCorner (double corner, double rate)
{
    // The cap keeps the tangent short of its pole at half the rate.
    return std::min (0.49 * rate, std::max (1.0, corner));
}

bool finite (float v)
{
    return std::isfinite (v);
}

} // namespace

void Svf::prepare (double rate, int numChannels)
{
    sampleRate = rate;
    channels = std::clamp (numChannels, 1, kMaxChannels);
    clear();
}

void Svf::setIntegrators (double g, double k)
{
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Svf::setLowPass (double corner, double k)
{
    setIntegrators (std::tan (kPi * clampedCorner (corner, sampleRate) / sampleRate), k);
    m0 = 0.0;
    m1 = 0.0;
    m2 = 1.0;
}

void Svf::setHighPass (double corner, double k)
{
    setIntegrators (std::tan (kPi * clampedCorner (corner, sampleRate) / sampleRate), k);
    m0 = 1.0;
    m1 = -k;
    m2 = -1.0;
}

void Svf::setLowShelf (double corner, double gainDb)
{
    // Square root of the linear gain: 12 dB gives a near 2, so DC rises about a * a = 4 times.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double k = 1.4142135623730951;
    setIntegrators (std::tan (kPi * std::min (0.49 * sampleRate, corner) / sampleRate) / std::sqrt (a), k);
    m0 = 1.0;
    m1 = k * (a - 1.0);
    m2 = a * a - 1.0;
}

void Svf::clear()
{
    std::fill (ic1, ic1 + kMaxChannels, 0.0f);
    std::fill (ic2, ic2 + kMaxChannels, 0.0f);
}

void Svf::flush()
{
    const int n = std::clamp (channels, 0, kMaxChannels);
    for (int c = 0; c < n; ++c)
    {
        // Each state feeds the other, so one bad value would spoil both.
        if (! finite (ic1[c]) || ! finite (ic2[c]))
        {
            ic1[c] = 0.0f;
            ic2[c] = 0.0f;
            continue;
        }
        // Ends decaying tails before they reach slow denormals.
        if (std::fabs (static_cast<double> (ic1[c])) < kTiny)
            ic1[c] = 0.0f;
        if (std::fabs (static_cast<double> (ic2[c])) < kTiny)
            ic2[c] = 0.0f;
    }
}

} // namespace tarnwick::space::engines
