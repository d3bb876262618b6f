#pragma once
// What the editor hands the sky: the climate from the chain parameters of this tick and the
// weather from the processor's published meters, and whether the environment asks for the
// picture sky.
#include "engine/ChainParams.h"
#include "processor/SolvaneProcessor.h"
#include "sky/Scene.h"

#include <functional>

namespace solvane
{
// The climate of these parameters (the processor's adjustments already applied).
sky::Climate climateOf (const tarnwick::space::solvane::ChainParams& p);
bool sameClimate (const sky::Climate& a, const sky::Climate& b);

// Reads the four levels and the frozen flag, each once, without a lock; callable from any
// thread. The meters must outlive the function.
std::function<sky::Weather()> weatherOf (const SolvaneProcessor::Meters& meters);

// SOLVANE_SKY equals "pictures", ignoring case.
bool skyForced();
} // namespace solvane
