/*
 * Runs a clock that alternates between idle gaps and passes. step advances the clock, ends a pass
 * whose duration is over, and starts the next one through draw, which asks pickCraft for the
 * craft; pose then computes position and look from the clock without changing anything. All random
 * values come from one generator state, so adding, removing or reordering rand() calls changes
 * every later pass for a given seed.
 */
#include "sky/CraftSky.h"
#include "sky/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace solvane::sky
{
namespace
{
constexpr float kTwoPi = 6.2831853f;
}

float CraftSky::rand()
{
    return unitOf (xorshift32 (state));
}

double CraftSky::idleGap()
{
    return debug != 0 ? 2.0 : 10.0 + 10.0 * rand();
}

// The debug mode and the fields of the last pass survive a reset; only the schedule starts again.
void CraftSky::reset (std::uint32_t seed)
{
    state = seed != 0 ? seed : kZeroSeed;
    available.fill (true);
    flying = false;
    counter = 0;
    last = -1;
    clock = 0.0;
    start = 0.0;
    next = idleGap();
}

void CraftSky::setDebug (int mode)
{
    debug = (mode >= 0 && mode <= 8) ? mode : 0;
    // A pass in flight is left to finish; the new mode then governs the next gap and pick.
    if (! flying)
        next = clock + idleGap();
}

void CraftSky::step (double dt)
{
    // signbit also turns away -0.0. The cap below makes a long stall count as one second at most.
    if (! std::isfinite (dt) || std::signbit (dt))
        return;
    clock += std::min (dt, 1.0);

    if (flying)
    {
        if (clock - start < pass.duration)
            return;
        flying = false;
        last = pass.craft;
        // In debug mode passes start about 20 seconds apart, or one second after the end of a
        // longer one: an 18-second pass leaves a gap of 2.
        next = debug != 0 ? std::max (clock + 1.0, start + 20.0) : clock + 90.0 + 150.0 * rand();
    }
    if (clock >= next)
    {
        pass = draw();
        start = clock;
        flying = true;
    }
}

int CraftSky::pickCraft()
{
    if (debug >= 2)
        return debug - 2;

    if (debug == 1)
    {
        for (int k = 0; k < kCraftCount; ++k)
        {
            const int c = debugOrder[(std::size_t) ((counter + k) % kCraftCount)];
            if (available[(std::size_t) c])
            {
                counter += k + 1;
                return c;
            }
        }
        counter += kCraftCount;
        return 0;
    }

    // The previous craft is barred only while at least two are available, so a lone one may
    // repeat.
    const auto availableCount = std::count (available.begin(), available.end(), true);
    std::array<int, kCraftCount> candidates {};
    int n = 0;
    float total = 0.0f;
    for (int c = 0; c < kCraftCount; ++c)
        if (available[(std::size_t) c] && ! (availableCount >= 2 && c == last))
        {
            candidates[(std::size_t) n++] = c;
            total += craftInfo[(std::size_t) c].weight;
        }

    float r = rand() * total;
    if (n == 0)
        return 0;
    // With all available and last = 0 the weights total 7.5. A draw of 0.5 gives r = 3.75, which
    // falls to 1.95, 0.55 and then -0.15, picking craft 3.
    for (int i = 0; i < n; ++i)
    {
        r -= craftInfo[(std::size_t) candidates[(std::size_t) i]].weight;
        if (r < 0.0f)
            return candidates[(std::size_t) i];
    }
    return candidates[(std::size_t) (n - 1)];
}

CraftSky::Pass CraftSky::draw()
{
    Pass p;
    p.craft = pickCraft();
    const auto& row = craftInfo[(std::size_t) p.craft];

    p.variant = std::min (row.variants - 1, static_cast<int> ((float) row.variants * rand()));
    p.rightward = rand() < 0.5f;
    if (row.farOnly)
    {
        p.far = true;
        p.duration = 19.0f + 6.0f * rand();
    }
    else
    {
        p.far = rand() < 0.45f;
        p.duration = p.far ? 19.0f + 6.0f * rand() : 14.0f + 5.0f * rand();
    }
    if (row.threeD)
        p.duration *= 3.0f;

    p.y0 = 0.35f + 0.45f * rand();
    p.y1 = std::clamp (p.y0 - 0.12f + 0.24f * rand(), 0.35f, 0.8f);
    if (rand() < 0.5f)
    {
        const float m = 0.5f * (p.y0 + p.y1);
        // These limits keep the middle of the path, m + arc, between 0.35 and 0.8.
        p.arc = std::clamp (0.12f * rand() - 0.05f, 0.35f - m, 0.8f - m);
    }
    else
    {
        p.arc = 0.0f;
    }
    p.tilt = 0.7f * rand() - 0.35f;
    p.phase = rand();
    return p;
}

CraftSky::Pose CraftSky::pose() const
{
    Pose q;
    q.flying = flying;
    q.craft = pass.craft;
    q.variant = pass.variant;
    q.rightward = pass.rightward;
    q.far = pass.far;
    q.duration = pass.duration;
    q.y0 = pass.y0;
    q.y1 = pass.y1;
    q.arc = pass.arc;
    q.tilt = pass.tilt;
    q.phase = pass.phase;
    q.clock = clock;
    if (! flying)
        return q;

    const auto& row = craftInfo[(std::size_t) pass.craft];
    const float l = std::clamp (static_cast<float> ((clock - start) / std::max (pass.duration, 1.0f)), 0.0f, 1.0f);
    const float c = static_cast<float> (clock);
    q.size = row.size[pass.far ? 1 : 0];
    // The path starts and ends with the craft fully outside the view: size 0.36 gives e = 0.22, so
    // x runs from -0.22 to 1.22.
    const float e = 0.5f * q.size + 0.04f;
    const float h = 2.0f * e + 1.0f;

    const float across = h * l - e;
    q.x = pass.rightward ? across : 1.0f - across;
    q.y = pass.y0 + (pass.y1 - pass.y0) * l + 4.0f * pass.arc * l * (1.0f - l)
          + 0.006f * std::sin (kTwoPi * (c / 6.5f + pass.phase));
    const float slope = ((1.0f - 2.0f * l) * 4.0f * pass.arc + (pass.y1 - pass.y0)) / h;
    q.angle = std::atan (slope) * 0.5f * (pass.rightward ? 1.0f : -1.0f);
    q.roll = 0.05f * std::sin (kTwoPi * (c / 9.0f + pass.phase));
    q.haze = pass.far ? (pass.craft == 3 ? 0.55f : 0.42f) : 0.12f;
    // This is the number of seconds to the nearer end of the pass, so the craft fades in and out
    // over one second.
    q.fade = std::clamp (pass.duration * std::min (l, 1.0f - l), 0.0f, 1.0f);
    return q;
}
} // namespace solvane::sky
