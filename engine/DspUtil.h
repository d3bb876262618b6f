#pragma once

#include "engine/DspConstants.h"

#include <cmath>

namespace tarnwick::space::engines
{

// Values below kTiny in magnitude are stored as 0 in every line and state.
inline float flushTiny (float v)
{
    return std::fabs (v) < kTinyFloat ? 0.0f : v;
}

} // namespace tarnwick::space::engines
