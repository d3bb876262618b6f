/*
 * Turns parameters and sound levels into the smoothed quantities of the scene, one time step after
 * another. Both settle and step first limit the climate with sane and derive targets with
 * targetOf; settle copies them, step eases toward them. Smoothing uses exponential followers, so
 * the speed depends on elapsed time and not on the frame rate. Freezing fades motion out, and only
 * a frozen scene can start flashes from input onsets.
 */
#include "sky/Scene.h"
#include "sky/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace solvane::sky
{
namespace
{
constexpr float kDefaultTone = 0.687f;

float finiteOr (float v, float fallback, float lo, float hi)
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : std::clamp (fallback, lo, hi);
}

// 1 - exp(-dt / tau): the share of the way a first-order follower moves in dt.
float ease (float dt, float tau)
{
    return 1.0f - std::exp (-dt / tau);
}

void toward (float& v, float target, float k)
{
    v += (target - v) * k;
}

void toward (Rgb& v, Rgb target, float k)
{
    toward (v.r, target.r, k);
    toward (v.g, target.g, k);
    toward (v.b, target.b, k);
}

// A level as 0..1 from -54 dBFS to -6 dBFS; silence for non-finite or non-positive levels.
float levelUnit (float level)
{
    // The negated comparison also catches NaN, and zero never reaches the logarithm. A level of
    // 0.1 is -20 dBFS and gives 34 / 48 = 0.708.
    if (! (level > 0.0f) || ! std::isfinite (level))
        return 0.0f;
    return std::clamp ((20.0f * std::log10 (level) + 54.0f) / 48.0f, 0.0f, 1.0f);
}

float wrapPhase (double v)
{
    // fmod keeps the sign of v, so a negative rest is moved up by one period. A tiny negative rest
    // can round to exactly 256 there, which the range test turns into 0, as it does NaN.
    double r = std::fmod (v, 256.0);
    if (r < 0.0)
        r += 256.0;
    return (r >= 0.0 && r < 256.0) ? static_cast<float> (r) : 0.0f;
}

} // namespace

float toneToUnit (float hz)
{
    if (! std::isfinite (hz))
        return kDefaultTone;
    return std::clamp (std::log (std::max (1.0f, hz) / 1500.0f) / 2.5902672f, 0.0f, 1.0f);
}

Climate Scene::sane (const Climate& c)
{
    const Climate d;
    Climate s = c;
    s.amount = finiteOr (c.amount, d.amount, 0.0f, 1.0f);
    s.decay = finiteOr (c.decay, d.decay, 0.1f, 60.0f);
    s.tone = finiteOr (c.tone, d.tone, 0.0f, 1.0f);
    s.mod = finiteOr (c.mod, d.mod, 0.0f, 2.0f);
    s.density = finiteOr (c.density, d.density, 0.0f, 1.5f);
    s.mix = finiteOr (c.mix, d.mix, 0.0f, 1.0f);
    s.predelay = finiteOr (c.predelay, d.predelay, 0.0f, 1000.0f);
    s.bloom = finiteOr (c.bloom, d.bloom, 0.0f, 1000.0f);
    s.duck = finiteOr (c.duck, d.duck, 0.0f, 1.0f);
    s.voiceBLevel = finiteOr (c.voiceBLevel, d.voiceBLevel, 0.0f, 1.0f);
    return s;
}

Scene::Target Scene::targetOf (const Climate& climate)
{
    const Climate s = sane (climate);
    Target t {};
    t.amount = s.amount;
    t.reach = 0.5f * s.amount + 0.42f;
    // Smoothstep over amounts 0.5 to 0.95: at 0.6, x is 0.222 and rose is 0.126.
    const float x = std::clamp ((s.amount - 0.5f) / 0.45f, 0.0f, 1.0f);
    t.rose = 3.0f * x * x - 2.0f * x * x * x;
    t.density = s.density;
    t.tone = s.tone;
    t.mix = s.mix;
    const float r = std::min (1.0f, s.predelay / 200.0f);
    t.band = r > 0.0f ? std::pow (r, 0.7f) : 0.0f;
    t.voiceBShown = s.voiceB != 0 ? s.voiceBLevel : 0.0f;
    t.tintA = Palette::linear (Palette::tint (s.interval));
    t.tintB = s.voiceB != 0 ? Palette::linear (Palette::tint (s.voiceB)) : t.tintA;
    t.tintTop = Palette::linear (Palette::topTint (s.interval));
    // An unknown interval takes the colour of 12 here, because colour alone would return white.
    t.dawn = Palette::colour (Palette::known (s.interval) ? s.interval : 12);
    return t;
}

void Scene::settle (const Climate& climate)
{
    const Climate s = sane (climate);
    const Target t = targetOf (s);
    // The drifts, phases, spin, clock and random seed are not touched, so the sky jumps in look
    // but not in position.
    forEachSmoothed (t, [] (auto& v, const auto& target, bool)
                     { v = target; });
    frozen = s.freeze;
    motion = frozen ? 0.0f : 1.0f;
    levels.fill (0.0f);
    onsetFast = onsetSlow = 0.0f;
    light = 1.0f;
    flash = 0.0f;
    flashTint = tintA;
}

void Scene::startFlash()
{
    const std::uint32_t r1 = xorshift32 (seed);
    const std::uint32_t r2 = xorshift32 (seed);
    flashAt = { { 0.15f + 0.7f * unitOf (r1), 0.12f + 0.26f * unitOf (r2) } };
    Rgb tint = tintA;
    // The third random number is drawn only while voice B shows. At voiceBShown 0.5 it must fall
    // below 0.25 for the flash to take voice B's tint.
    if (voiceBShown > 0.05f && 0.5f * voiceBShown > unitOf (xorshift32 (seed)))
        tint = tintB;
    flashTint = tint;
    flash = std::min (1.0f, 0.55f + onsetFast);
    cooldown = 0.25f;
}

void Scene::step (const Climate& climate, const Weather& weather, float dt)
{
    dt = std::isfinite (dt) ? std::clamp (dt, 0.0f, 0.1f) : 0.0f;
    const Climate s = sane (climate);
    const Target t = targetOf (s);

    const float k = ease (dt, 0.35f), kDawn = ease (dt, 1.2f);
    forEachSmoothed (t, [=] (auto& v, const auto& target, bool isDawn)
                     { toward (v, target, isDawn ? kDawn : k); });

    // Levels rise with a 0.05 s time constant and fall with this one: a decay of 4 s gives 1.15 s.
    const float release = std::clamp (0.25f * s.decay + 0.15f, 0.2f, 5.0f);
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const float u = levelUnit (weather.levels[i]);
        const float tau = levels[i] < u ? 0.05f : release;
        levels[i] = std::clamp (levels[i] + (u - levels[i]) * ease (dt, std::max (tau, 0.001f)), 0.0f, 1.0f);
    }

    light = std::clamp (1.0f - 0.6f * s.duck * levels[0], 0.4f, 1.0f);
    frozen = s.freeze || weather.freeze;

    toward (motion, frozen ? 0.0f : 1.0f, ease (dt, 0.6f));
    motion = std::clamp (motion, 0.0f, 1.0f);
    // The follower only approaches zero, so a tiny rest is cut off to bring the motion to a full
    // stop.
    if (motion < 0.0001f)
        motion = 0.0f;

    // Drifts, phases and the craft advance by this scaled time and stand still at motion 0; spin
    // and clock keep running on dt.
    const double m = static_cast<double> (motion) * static_cast<double> (dt);
    const double puffs = std::clamp (0.1 * std::sqrt (4.0 / (double) s.decay), 0.02, 0.3);
    const double rates[6] = { 0.018, 0.03, 0.042, 0.12 * (double) s.mod + 0.03, puffs,
                              0.035 / (1.0 + (double) s.bloom / 100.0) };
    for (std::size_t i = 0; i < 3; ++i)
    {
        drift[i] = wrapPhase ((double) drift[i] + rates[i] * m);
        phase[i] = wrapPhase ((double) phase[i] + rates[i + 3] * m);
    }

    const float turned = spin + dt / 900.0f;
    spin = turned - std::floor (turned);
    if (! (spin >= 0.0f && spin < 1.0f))
        spin = 0.0f;
    clock = std::fmod (clock + (double) dt, 3600.0);

    craft.step (m);

    // The onset test needs the unsmoothed input level. A jump from 0 to 0.5 with dt 0.016 lifts
    // onsetFast to 0.40 but onsetSlow only to 0.03, and that gap of 0.37 passes the 0.12
    // threshold.
    const float u0 = levelUnit (weather.levels[0]);
    onsetFast = std::clamp (onsetFast + (u0 - onsetFast) * ease (dt, u0 > onsetFast ? 0.01f : 0.08f), 0.0f, 1.0f);
    onsetSlow = std::clamp (onsetSlow + (u0 - onsetSlow) * ease (dt, 0.3f), 0.0f, 1.0f);

    cooldown = std::max (0.0f, cooldown - dt);
    if (frozen && cooldown <= 0.0f && onsetFast > 0.15f && onsetFast - onsetSlow > 0.12f)
        startFlash();

    flash = std::clamp (flash - flash * ease (dt, 0.45f), 0.0f, 1.0f);
    if (flash < 0.0001f)
        flash = 0.0f;
}
} // namespace solvane::sky
