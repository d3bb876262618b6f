#pragma once

#include "engine/HallTables.h"

#include <cstdint>

namespace tarnwick::space::engines
{

// The hall's fixed configuration, given to Tank::prepare. The defaults are the
// shape the feedback engine uses. The onset, motion, sparse-tap and bass-mix
// options are carried for completeness; the hall builds only what this shape
// switches on (onset, motion, the sparse taps and the bass mix stay off).
struct Shape
{
    bool wanderMod = true; // the modulated all-passes follow Wander sources, else a 1 Hz sine
    bool onset = false;
    bool motion = false;
    double size = 1.1;      // scale of all delay lengths
    double excursion = 0.0; // scale of the modulated all-passes' excursion
    double motionDepth = 1.0;
    double dampRatio = 0.27;   // damping corner / tone; not 1 switches the matched input on
    double inputCorner = 0.18; // matched input corner / 17779.99609375 Hz
    int earlyCount = 0;
    double earlySpreadMs = 0.0;
    double earlyPower = 0.5;
    int lateCount = 0;
    double lateSpreadMs = 0.0;
    double lateOffset = 0.0;
    double lateShape = 0.0;
    double lateGain = 0.0;
    double lateModMs = 0.0;
    double crossMix = 0.0;
    double diffusion = 0.5;      // scale of the input diffusion
    double decayDiffusion = 0.6; // decay diffusion 1 is 0.7 x this
    double wanderRate = 1.0;     // divisor of the Wander segment times
    double diffuserScale = 1.0;  // scale of the input diffusers' lengths
    double bassMix = 0.0;
    double decayDiffusion2 = 0.3; // when negative, follows the decay gain
    double lateWander = 1.0;
    int lateGroup = 1;
    double dampFloor = 2000.0; // lowest damping corner above the tone knee
    const HallTap* tapsL = kHallTapsL;
    const HallTap* tapsR = kHallTapsR;
    int tapCount = kHallTapCount;
    uint32_t seed = 0x51ed270b;
};

} // namespace tarnwick::space::engines
