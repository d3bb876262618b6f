/*
 * Translates the processor's state for the sky: chain parameters become a climate and live meters
 * become weather. It also compares climates and tells whether a start value asks for the picture
 * sky.
 */
#include "editor/SkyClimate.h"

#include "editor/StartWords.h"

#include <cmath>
#include <tuple>

namespace solvane
{
sky::Climate climateOf (const tarnwick::space::solvane::ChainParams& p)
{
    sky::Climate c;
    c.amount = p.amount;
    c.decay = p.decay;
    c.tone = sky::toneToUnit (p.tone);
    c.mod = p.mod / 100.0f;
    c.density = p.density / 100.0f;
    c.mix = p.mix / 100.0f;
    c.predelay = p.predelay;
    c.bloom = p.bloom;
    c.duck = p.duck / 100.0f;
    // Decibels to linear gain, so -20 gives 0.1; at -100 or below the level is exactly zero.
    c.voiceBLevel = p.voiceBLevel > -100.0f ? std::pow (10.0f, 0.05f * p.voiceBLevel) : 0.0f;
    c.interval = p.interval;
    c.voiceB = p.voiceB;
    c.freeze = p.freeze;
    return c;
}

bool sameClimate (const sky::Climate& a, const sky::Climate& b)
{
    const auto fields = [] (const sky::Climate& c)
    {
        // A field missing from this list would change without sameClimate() noticing. The
        // comparison is exact, with no tolerance.
        return std::tie (c.amount, c.decay, c.tone, c.mod, c.density, c.mix, c.predelay, c.bloom, c.duck, c.voiceBLevel,
                         c.interval, c.voiceB, c.freeze);
    };
    return fields (a) == fields (b);
}

std::function<sky::Weather()> weatherOf (const SolvaneProcessor::Meters& meters)
{
    // The meters are captured by reference and must outlive the returned function.
    return [&meters]
    {
        sky::Weather w;
        w.levels = { meters.inputRms.load (std::memory_order_relaxed), meters.wetRms.load (std::memory_order_relaxed),
                     meters.engineRmsA.load (std::memory_order_relaxed), meters.engineRmsB.load (std::memory_order_relaxed) };
        w.freeze = meters.frozen.load (std::memory_order_relaxed);
        return w;
    };
}

bool skyForced()
{
    return ui::startvars::fromProcess ("SOLVANE_SKY").equalsIgnoreCase ("pictures");
}
} // namespace solvane
