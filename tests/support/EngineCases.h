// Settings shared by the benchmarks and the golden-output test: the product's defaults as
// the chain hands them to the engine, and the worst cases named for speed work.
#pragma once

#include "engine/ChainParams.h"
#include "engine/Knobs.h"
#include "engine/SolvaneEngine.h"

namespace solvane::tests
{

struct EngineSetting
{
    tarnwick::space::engines::Knobs knobs;
    double decay = 4.0;
    tarnwick::space::engines::SolvaneKnobs own;
};

inline EngineSetting engineDefaults()
{
    EngineSetting s;
    s.knobs.predelay = 0.0;
    s.knobs.lowcut = 200.0;
    s.knobs.tone = 8890.0;
    s.knobs.density = 1.0;
    s.knobs.mod = 1.0;
    s.own.amount = 0.6;
    s.own.interval = 12;
    return s;
}

// Interval +24, voice B +19, mod 2, density 1.25, bloom 300 ms.
inline EngineSetting engineWorstCase()
{
    EngineSetting s = engineDefaults();
    s.own.interval = 24;
    s.own.voiceB = 19;
    s.knobs.mod = 2.0;
    s.knobs.density = 1.25;
    s.own.bloom = 300.0;
    return s;
}

// PRO row active: +24, voice B +19 at 0 dB, mod 200 %, density 125 %, bloom 300 ms, duck 100 %.
inline tarnwick::space::solvane::ChainParams chainWorstCase()
{
    tarnwick::space::solvane::ChainParams p;
    p.interval = 24;
    p.voiceB = 19;
    p.voiceBLevel = 0.0f;
    p.mod = 200.0f;
    p.density = 125.0f;
    p.bloom = 300.0f;
    p.duck = 100.0f;
    return p;
}

} // namespace solvane::tests
