/*
 * Derives per-sample factors from times in seconds, then starts the detector from silence.
 */
#include "engine/DuckDetector.h"

#include <cmath>

namespace tarnwick::space::solvane
{

void DuckDetector::prepare (double sampleRate)
{
    // Over one second these factors multiply to 10^-0.15, a fall of 3 dB.
    peakFall = static_cast<float> (std::pow (10.0, -0.15 / sampleRate));
    attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    release = static_cast<float> (1.0 - std::exp (-1.0 / (0.4 * sampleRate)));
    holdLength = static_cast<int> (std::lround (0.08 * sampleRate));
    reset();
}

void DuckDetector::reset()
{
    envelope = 0.0f;
    peak = 0.0f;
    threshold = kFloor;
    hold = 0;
}

} // namespace tarnwick::space::solvane
