#pragma once

#include <cmath>

namespace tarnwick::space::solvane
{

// A value that glides towards its target by a one-pole step each sample and
// lands exactly on it once the step stalls or the distance falls below eps.
struct Smoothed
{
    float current = 0.0f;
    float target = 0.0f;

    void step (float coeff, float eps)
    {
        if (current == target)
            return;
        const float next = current + (target - current) * coeff;
        if (next == current || std::fabs (target - next) < eps)
            current = target;
        else
            current = next;
    }

    void snap() { current = target; }
};

} // namespace tarnwick::space::solvane
