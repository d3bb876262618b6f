#include "engine/Tank.h"

#include "engine/CatmullRom.h"
#include "engine/DetMath.h"

#include "engine/DspUtil.h"
#include "engine/Lanes.h"
#include "engine/SvfLanes.h"
#include "engine/SvfQuad.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace tarnwick::space::engines
{
namespace
{

constexpr double kDattorroRate = 29761.0;
constexpr double kInputCornerHz = 17779.99609375;
constexpr double kToneKnee = 8889.998046875;
constexpr double kKneeSpan = 1.7794617217185245; // ln(kToneKnee / 1500)

// The tank line that output-tap line number k reads (a larger number reads delay 2 right).
int tapLine (int k)
{
    return Tank::kDelay1L + std::clamp (k, 0, 5);
}

} // namespace

SOLVANE_WIDE void Tank::DelayLine::write (const float* src, int m)
{
    ring.writeFlushed (writePos, src, m);
    writePos += static_cast<uint32_t> (m);
}

Tank::Tank()
{
    for (auto& taps : hallTaps)
        taps.reserve (16);
    for (auto& wanders : hallWanders)
        wanders.reserve (16);
}

void Tank::prepare (double sr, const Shape& s)
{
    shape = s;
    sampleRate = sr;
    scale = sr / kDattorroRate * s.size;
    wanderMod = s.wanderMod;
    onset = s.onset;
    motion = s.motion;
    decayDiffusion1 = static_cast<float> (0.7 * s.decayDiffusion);

    front.prepare (sr);

    auto size = [this] (int line, double minimum)
    {
        lines[line].ring.prepare (minimum);
        lines[line].writePos = 0;
    };

    constexpr double kDiffusers[4] = { 142, 107, 379, 277 };
    for (int i = 0; i < 4; ++i)
    {
        double len = kDiffusers[i] * scale;
        if (s.diffuserScale != 1.0)
            len *= s.diffuserScale;
        lengths[kDiffuser1 + i] = static_cast<int> (std::max (1L, std::lround (len)));
        size (kDiffuser1 + i, lengths[kDiffuser1 + i] + 8.0);
    }

    // Left half then right half: all-pass 1, delay 1, all-pass 2, delay 2.
    constexpr double kHalves[2][4] = { { 672, 4453, 1800, 3720 }, { 908, 4217, 2656, 3163 } };
    const double room = std::ceil (std::max (1.0, s.excursion)
                                   * static_cast<double> (std::max (1L, std::lround (40.0 * scale))));
    for (int h = 0; h < 2; ++h)
    {
        const int order[4] = { kAllPass1L + h, kDelay1L + h, kAllPass2L + h, kDelay2L + h };
        for (int k = 0; k < 4; ++k)
        {
            const int line = order[k];
            lengths[line] = static_cast<int> (std::max (1L, std::lround (kHalves[h][k] * scale)));
            size (line, lengths[line] + (k == 0 ? room + 8.0 : 12.0));
        }
    }

    constexpr uint32_t kSeeds[2] = { 0x9e3779b9u, 0x7f4a7c15u };
    for (int h = 0; h < 2; ++h)
    {
        Wander& w = allPassWander[h];
        w = Wander {};
        w.seed = kSeeds[h];
        w.state = kSeeds[h];
        w.sampleRate = sr;
        w.minSeconds = 0.5 / s.wanderRate;
        w.spanSeconds = 1.5 / s.wanderRate;
    }

    excursionScale = (wanderMod ? 16.0 : 8.0) * scale;
    if (s.excursion != 1.0)
        excursionScale *= s.excursion;

    tapsModulated = false;
    for (int side = 0; side < 2; ++side)
    {
        const HallTap* table = side == 0 ? s.tapsL : s.tapsR;
        const int count = table != nullptr ? std::max (0, s.tapCount) : 0;
        hallTaps[side].clear();
        hallWanders[side].clear();
        for (int i = 0; i < count; ++i)
        {
            const HallTap& t = table[i];
            CTap tap;
            tap.line = static_cast<int> (t.line);
            tap.delay = static_cast<int> (std::max (1L, std::lround (t.delay * scale)));
            tap.gain = static_cast<float> (t.sign * std::pow (10.0, t.gainDb / 20.0));
            tap.modSamples = t.modMs * 0.001 * sr;
            hallTaps[side].push_back (tap);

            Wander w;
            w.state = 1;
            w.seed = static_cast<uint32_t> (side) * 1663821227u - static_cast<uint32_t> (i) * 1640531527u
                     - 900549082u;
            w.sampleRate = sr;
            w.minSeconds = 1.0;
            w.spanSeconds = 2.0;
            hallWanders[side].push_back (w);

            if (t.modMs > 0.0f)
                tapsModulated = true;

            // The line a tap reads must hold the tap's longest reach.
            DelayLine& line = lines[tapLine (tap.line)];
            const double reach = tap.delay + std::ceil (2.0 * tap.modSamples);
            if (static_cast<double> (line.ring.size()) < reach + 16.0)
                size (tapLine (tap.line),
                      std::max (reach + 8.0, lengths[tapLine (tap.line)] + 4.0) + 8.0);
        }
    }

    // Taps are read after a whole chunk has been written: a chunk must not overwrite what
    // a tap still has to read.
    chunkLimit = kChunk;
    for (int side = 0; side < 2; ++side)
        for (const CTap& tap : hallTaps[side])
        {
            const double reach = tap.delay + 3.0 + std::ceil (2.0 * tap.modSamples);
            const double room = static_cast<double> (lines[tapLine (tap.line)].ring.size()) - reach - 1.0;
            chunkLimit = static_cast<int> (std::clamp (room, 1.0, static_cast<double> (chunkLimit)));
        }

    // Taps that all reach back beyond a chunk (and its interpolation) only read what was
    // there before the chunk: they can be read before the chunk runs.
    tapsAhead = true;
    for (int side = 0; side < 2; ++side)
        for (const CTap& tap : hallTaps[side])
            if (tap.delay - std::ceil (2.0 * tap.modSamples) < kChunk + 3.0)
                tapsAhead = false;

    // Within a chunk no line may read what the same chunk writes.
    for (int line = 0; line < kLineCount; ++line)
    {
        double reach = lengths[line];
        if (line == kAllPass1L || line == kAllPass1R)
            reach -= std::ceil (2.0 * excursionScale) + 2.0;
        chunkLimit = static_cast<int> (std::clamp (reach, 1.0, static_cast<double> (chunkLimit)));
    }

    modCoeff = 1.0 - std::exp (-1.0 / (0.5 * sr));
    matchedInput = s.dampRatio != 1.0 || s.inputCorner != 1.0;
    const double fc = matchedInput ? s.inputCorner * kInputCornerHz : kInputCornerHz;

    // First-order low-pass whose magnitude at Nyquist matches an analog one at fm.
    const double fm = std::min ({ 0.495 * sr, 0.45 * sr, fc });
    const double v = 1.0 / std::sqrt (1.0 + (sr / (2.0 * fm)) * (sr / (2.0 * fm)));
    const double c = std::cos (2.0 * kPi * fm / sr);
    const double p = 0.5 * v * v * (1.0 - c);
    const double q = 0.5 * (1.0 + c);
    const double w = p + q - 0.5;
    const double b = 2.0 * (p - q) + c;
    const double x = std::sqrt (std::max (0.0, b * b - 4.0 * w * w)) - b;
    const double y = x > 1e-12 ? 2.0 * w / x : 0.0;
    inputFilter[0] = ((1.0 - y) + (1.0 + y) * v) / 2.0;
    inputFilter[1] = ((1.0 - y) - (1.0 + y) * v) / 2.0;
    inputFilter[2] = 0.0;
    inputFilter[3] = -y;
    inputFilter[4] = 0.0;
    for (int i = 0; i < 5; ++i)
        inputCoeff[i] = static_cast<float> (inputFilter[i]);

    userLpOn = false;
    highcut = -1.0;
    shelfL.prepare (sr, 1);
    shelfR.prepare (sr, 1);
    bassCurrent = bassTarget = 1.0;
    shelfDb = 0.0;
    bassGliding = false;

    snap = true;
    reset();
}

void Tank::updateShelves()
{
    shelfDb = std::clamp (std::log10 (std::max (1e-6, static_cast<double> (decay))) * (2.0 / bassCurrent - 2.0)
                              * 20.0,
                          -24.0, 24.0);
    const double corner = std::min (0.49 * sampleRate, 250.0);
    shelfL.setLowShelf (corner, shelfDb);
    shelfR.setLowShelf (corner, shelfDb);
}

void Tank::setSwitches (bool matchedInputOn, bool biquads)
{
    matched = matchedInputOn;
    userLpBiquads = biquads;
}

void Tank::setKnobs (const Knobs& knobs, double decayGain, bool snapNow)
{
    const bool jump = snapNow || snap;
    snap = false;
    front.set (knobs.predelay, knobs.lowcut, knobs.lowcutSlope, jump);

    decay = std::clamp (static_cast<float> (decayGain), 0.0f, 0.97f);
    if (shape.decayDiffusion2 >= 0.0)
        decayDiffusion2 = static_cast<float> (shape.decayDiffusion2);
    else
        decayDiffusion2 = std::clamp (0.15f + decay, 0.25f, 0.5f);

    if (knobs.tone >= 20000.0 && ! matchedInput)
    {
        damping = 0.0005f;
    }
    else
    {
        const double c = std::min (knobs.tone, 20000.0);
        const double r = shape.dampRatio;
        double f;
        if (c >= kToneKnee || (shape.dampRatio == 1.0 && shape.inputCorner == 1.0))
            f = std::max (shape.dampFloor, c * r);
        else
            f = r * kToneKnee
                * std::pow (1000.0 / (r * kToneKnee), std::log (kToneKnee / std::max (1500.0, c)) / kKneeSpan);
        damping = static_cast<float> (std::exp (-2.0 * kPi * f / sampleRate));
    }

    // The user low-pass passes its input unchanged (the engine always asks for 20 kHz).
    highcut = knobs.highcut;
    userLpOn = knobs.highcut < 20000.0;

    bassTarget = std::clamp (knobs.bassRatio, 0.5, 2.0);
    if (jump)
        bassCurrent = bassTarget;
    updateShelves();
    bassGliding = bassCurrent != bassTarget;

    const double d = std::clamp (knobs.density, 0.0, 1.25);
    inputDiffusion1 = static_cast<float> (shape.diffusion * 0.75 * d);
    inputDiffusion2 = static_cast<float> (shape.diffusion * 0.625 * d);

    const double m = std::clamp (knobs.mod, 0.0, 2.0);
    excursion = m * excursionScale;
    modTarget = m;
    if (jump)
        modCurrent = modTarget;
}

Tank::Coefficients Tank::coefficients() const
{
    return { decay, decayDiffusion1, decayDiffusion2, inputDiffusion1, inputDiffusion2, damping };
}

void Tank::reset()
{
    front.reset();
    for (auto& line : lines)
    {
        line.ring.clear();
        line.writePos = 0;
    }
    dampState[0] = dampState[1] = 0.0f;
    inputState[0] = inputState[1] = 0.0f;
    shelfL.clear();
    shelfR.clear();
    lfoPhase = 0.0;
    for (auto& w : allPassWander)
        w.restart();
    for (auto& wanders : hallWanders)
        for (auto& w : wanders)
            w.restart();
    modCurrent = modTarget;
    if (bassGliding)
    {
        bassCurrent = bassTarget;
        updateShelves();
        bassGliding = false;
    }
    glideCounter = 0;
    flushCounter = 0;
}

void Tank::glideBass()
{
    if (++glideCounter < 32)
        return;
    glideCounter = 0;
    constexpr double kStep = 1.0108892860517005; // 2^(1/64)
    if (bassCurrent < bassTarget)
        bassCurrent = std::min (bassTarget, bassCurrent * kStep);
    else
        bassCurrent = std::max (bassTarget, bassCurrent / kStep);
    updateShelves();
    if (bassCurrent == bassTarget)
        bassGliding = false;
}

void Tank::flushFilters()
{
    front.flushFilters();
    shelfL.flush();
    shelfR.flush();
}

SOLVANE_WIDE void Tank::runStill (const float* in, int m, bool damped)
{
    // Within a chunk no line reads what the chunk itself writes (every line is at least a
    // chunk long), so each stage runs over the whole chunk; only the damping and the bass
    // shelves go sample by sample.
    const bool still = excursionScale == 0.0; // this shape's all-passes never move
    if (still)
    {
        // The sources cannot reach the output (the excursion stays 0 until the next prepare,
        // which restarts them), so they are not run.
    }
    else if (wanderMod)
    {
        allPassWander[0].fill (work.modA, m);
        allPassWander[1].fill (work.modB, m);
    }
    else
    {
        for (int k = 0; k < m; ++k)
        {
            lfoPhase += 1.0 / sampleRate;
            if (lfoPhase >= 1.0)
                lfoPhase -= 1.0;
            work.modA[k] = core::det::sin (2.0 * kPi * lfoPhase);
            work.modB[k] = core::det::cos (2.0 * kPi * lfoPhase);
        }
    }
    const double* mod[2] = { work.modA, work.modB };

    // The cross feeds: each half hears the other half's delay 2 at its full length.
    for (int h = 0; h < 2; ++h)
    {
        const DelayLine& other = lines[h == 0 ? kDelay2R : kDelay2L];
        other.read (work.cross[h], other.writePos - static_cast<uint32_t> (lengths[h == 0 ? kDelay2R : kDelay2L]), m);
    }

    for (int h = 0; h < 2; ++h)
    {
        // Modulated all-pass.
        DelayLine& ap1 = lines[kAllPass1L + h];
        float* v = work.read;
        if (still)
        {
            ap1.read (v, ap1.writePos - static_cast<uint32_t> (lengths[kAllPass1L + h]), m);
        }
        else
        {
            for (int k = 0; k < m; ++k)
            {
                const double d = mod[h][k] * excursion + lengths[kAllPass1L + h];
                const int i = static_cast<int> (d);
                const double t = d - i;
                const uint32_t r = ap1.writePos + static_cast<uint32_t> (k) - static_cast<uint32_t> (i);
                const DelayRing& b = ap1.ring;
                v[k] = t == 0.0 ? b[r] : static_cast<float> (catmullRom (b[r + 1], b[r], b[r - 1], b[r - 2], t));
            }
        }
        float* w = work.written;
        const float* cross = work.cross[h];
        for (int k = 0; k < m; ++k)
        {
            w[k] = decayDiffusion1 * v[k] + in[k] + cross[k] * decay;
            v[k] = v[k] - w[k] * decayDiffusion1; // the all-pass output
        }
        ap1.write (w, m);

        // Delay 1 (its input is the all-pass output, stored as it is).
        DelayLine& d1 = lines[kDelay1L + h];
        if (! damped)
            d1.read (work.delayed[h], d1.writePos - static_cast<uint32_t> (lengths[kDelay1L + h]), m);
        d1.ring.write (d1.writePos, v, m);
        d1.writePos += static_cast<uint32_t> (m);
    }

    // Damping low-pass, then the bass shelves (their states always advance): done
    // already unless the bass glides, when the shelves change along the chunk.
    if (! damped)
    {
        for (int k = 0; k < m; ++k)
        {
            if (bassGliding)
                glideBass();
            const bool shelved = bassCurrent != 1.0;
            for (int h = 0; h < 2; ++h)
            {
                const float s = flushTiny (damping * dampState[h] + (1.0f - damping) * work.delayed[h][k]);
                dampState[h] = s;
                const float shelf = static_cast<float> ((h == 0 ? shelfL : shelfR).tick (s));
                work.damped[h][k] = shelved ? shelf : s;
            }
        }
    }

    for (int h = 0; h < 2; ++h)
    {
        // All-pass 2, then delay 2.
        DelayLine& ap2 = lines[kAllPass2L + h];
        float* q = work.read;
        ap2.read (q, ap2.writePos - static_cast<uint32_t> (lengths[kAllPass2L + h]), m);
        float* w2 = work.written;
        const float* s = work.damped[h];
        for (int k = 0; k < m; ++k)
        {
            w2[k] = s[k] * decay - decayDiffusion2 * q[k];
            q[k] = w2[k] * decayDiffusion2 + q[k];
        }
        ap2.write (w2, m);
        lines[kDelay2L + h].write (q, m);
    }
}

namespace
{

// out[k] += gain[0] * src[0][k], then gain[1] * src[1][k], and so on, each sample's sum in
// register over all the sources: sixteen samples at a time, in Parts vectors of the unit's
// width (a vector wider than the unit goes through the stack on every add).
template<typename Lanes, int Parts>
__attribute__ ((always_inline)) inline void sumTapsIn (float* out, const float* const* src, const float* gain, int count,
                                                       int m)
{
    constexpr int kStep = Parts * static_cast<int> (sizeof (Lanes) / sizeof (float));
    static_assert (kStep == 16, "sixteen samples a step");
    int k = 0;
    for (; k + kStep <= m; k += kStep)
    {
        // (Each part moved on its own: an array copied whole stays in memory.)
        constexpr int kWidth = kStep / Parts;
        Lanes acc[Parts];
        for (int p = 0; p < Parts; ++p)
            std::memcpy (&acc[p], out + k + p * kWidth, sizeof (Lanes));
        for (int t = 0; t < count; ++t)
        {
            for (int p = 0; p < Parts; ++p)
            {
                Lanes x;
                std::memcpy (&x, src[t] + k + p * kWidth, sizeof x);
                acc[p] += gain[t] * x;
            }
        }
        for (int p = 0; p < Parts; ++p)
            std::memcpy (out + k + p * kWidth, &acc[p], sizeof (Lanes));
    }
    for (; k < m; ++k)
    {
        float acc = out[k];
        for (int t = 0; t < count; ++t)
            acc += gain[t] * src[t][k];
        out[k] = acc;
    }
}

void sumTapsBaseline (float* out, const float* const* src, const float* gain, int count, int m)
{
    sumTapsIn<lanes::Floats4, 4> (out, src, gain, count, m);
}

#if SOLVANE_UNITS
SOLVANE_FOR_AVX2 void sumTapsAvx2 (float* out, const float* const* src, const float* gain, int count, int m)
{
    sumTapsIn<lanes::Floats8, 2> (out, src, gain, count, m);
}

typedef float Floats16 __attribute__ ((vector_size (64)));

SOLVANE_FOR_AVX512 void sumTapsAvx512 (float* out, const float* const* src, const float* gain, int count, int m)
{
    sumTapsIn<Floats16, 1> (out, src, gain, count, m);
}
#endif

// The same sums in every version: each sample's own additions, in table order.
void sumTaps (lanes::Unit unit, float* out, const float* const* src, const float* gain, int count, int m)
{
#if SOLVANE_UNITS
    if (unit == lanes::Unit::kAvx512)
        return sumTapsAvx512 (out, src, gain, count, m);
    if (unit == lanes::Unit::kAvx2)
        return sumTapsAvx2 (out, src, gain, count, m);
#endif
    (void) unit;
    sumTapsBaseline (out, src, gain, count, m);
}

} // namespace

SOLVANE_WIDE void Tank::readTaps (float* out, int side, int m, bool ahead)
{
    // Each tap's run of samples for the chunk: a run of its line, or (for a wandering tap, or
    // a fixed one where the ring wraps) a buffer of its own. The runs are then summed in table
    // order in one pass.
    std::fill (out, out + m, 0.0f);
    const float* sources[kTapGroup];
    float gains[kTapGroup];
    int group = 0;
    const lanes::Unit unit = lanes::widestUnit();
    const int count = static_cast<int> (hallTaps[side].size());
    for (int index = 0; index < count; ++index)
    {
        const CTap& tap = hallTaps[side][index];
        const DelayLine& line = lines[tapLine (tap.line)];
        const float* buffer = line.ring.data();
        const uint32_t mask = line.ring.mask();
        // The line's write position at the chunk's first sample, after that sample's write.
        const uint32_t first = line.writePos - static_cast<uint32_t> (ahead ? 0 : m) + 1u;
        float* own = work.tapRuns[group];
        gains[group] = tap.gain;

        if (tap.modSamples <= 0.0)
        {
            // Fixed tap: one contiguous run, or two where the ring wraps.
            const uint32_t start = (first - 1u - static_cast<uint32_t> (tap.delay)) & mask;
            const int run = static_cast<int> (mask + 1u - start);
            if (run >= m)
            {
                sources[group] = buffer + start;
            }
            else
            {
                std::copy_n (buffer + start, run, own);
                std::copy_n (buffer, m - run, own + run);
                sources[group] = own;
            }
        }
        else
        {
            // Wandering tap: a Catmull-Rom read at a delay that moves with its source and the
            // depth. Positions first, then the four neighbours, then the curve, each a loop of
            // its own. (A whole-sample position gives the sample itself; an output sum is never
            // -0, so the curve's +0 for a -0 sample changes no sum.)
            hallWanders[side][index].fill (work.wander, m);
            const double depth = tap.modSamples;
            const double delay = tap.delay;
            double* frac = work.frac;
            int32_t* whole = work.index;
            for (int k = 0; k < m; ++k)
                frac[k] = std::max (2.0, work.wander[k] * depth * work.modDepth[k] + delay + 1.0);
            for (int k = 0; k < m; ++k)
            {
                const int32_t i = static_cast<int32_t> (frac[k]);
                whole[k] = i;
                frac[k] = frac[k] - static_cast<double> (i);
            }

            // The delay moves by far less than a sample per sample: mostly its whole part stays
            // put over a chunk, and the four neighbours are then plain runs of the line.
            int32_t moved = 0;
            for (int k = 1; k < m; ++k)
                moved |= whole[k] ^ whole[0];
            const bool fixedWhole = moved == 0;
            const uint32_t start = (first - static_cast<uint32_t> (whole[0])) & mask;
            if (fixedWhole && start >= 2u && start + static_cast<uint32_t> (m) + 1u <= mask)
            {
                const float* b = buffer + start;
                for (int k = 0; k < m; ++k)
                    own[k] = static_cast<float> (catmullRom (b[k + 1], b[k], b[k - 1], b[k - 2], frac[k]));
            }
            else
            {
                for (int k = 0; k < m; ++k)
                {
                    const uint32_t r = first + static_cast<uint32_t> (k) - static_cast<uint32_t> (whole[k]);
                    work.p0[k] = buffer[(r + 1) & mask];
                    work.p1[k] = buffer[r & mask];
                    work.p2[k] = buffer[(r - 1) & mask];
                    work.p3[k] = buffer[(r - 2) & mask];
                }
                for (int k = 0; k < m; ++k)
                    own[k] = static_cast<float> (catmullRom (work.p0[k], work.p1[k], work.p2[k], work.p3[k], frac[k]));
            }
            sources[group] = own;
        }
        if (++group == kTapGroup)
        {
            sumTaps (unit, out, sources, gains, group, m);
            group = 0;
        }
    }
    sumTaps (unit, out, sources, gains, group, m);
    for (int k = 0; k < m; ++k)
        out[k] *= 0.6f;
}

void Tank::glideTapDepth (int m)
{
    // The taps' wander depth, sample by sample. At its target (+0, or not below the
    // smallest normal) a step changes nothing: the chunk holds it throughout.
    const bool held = modCurrent == modTarget
                      && (modCurrent == 0.0 ? ! std::signbit (modCurrent) : std::fabs (modCurrent) >= DBL_MIN);
    if (held)
    {
        std::fill (work.modDepth, work.modDepth + m, modCurrent);
    }
    else
    {
        for (int k = 0; k < m; ++k)
        {
            modCurrent += (modTarget - modCurrent) * modCoeff;
            if (std::fabs (modCurrent) < DBL_MIN)
                modCurrent = 0.0;
            work.modDepth[k] = modCurrent;
        }
    }
}

SOLVANE_WIDE void Tank::runChunk (const float* inL, const float* inR, float* outL, float* outR, int m,
                                  Svf* const* follow, float* followOut)
{
    // With taps that reach back beyond the chunk, the output comes first, and the
    // follower's sections run in the front's loop below.
    const bool lead = follow != nullptr && tapsAhead && outL != inL && outL != inR && outR != inL && outR != inR;
    if (lead)
    {
        glideTapDepth (m);
        readTaps (outL, 0, m, true);
        readTaps (outR, 1, m, true);
        for (int k = 0; k < m; ++k)
            work.mid[k] = (outL[k] + outR[k]) * 0.5f;
    }

    // Front stage and matched input low-pass. Without a bass glide the damping and the shelves
    // need nothing of this chunk's input (delay 1 is longer than a chunk), so they run in the
    // same loop as the front, and so do the follower's sections when they lead. The eight
    // second-order sections are two four-lane vectors, one step of each a sample: `first`
    // holds the front's 12 dB section, its first 24 dB one and the two shelves, all on the
    // step's sample; `second` the second 24 dB section, a step behind the first, and the
    // follower's three, each two steps behind the one that feeds it (so that no step waits on
    // the outputs of the step just before it). Only the first four and the last steps leave
    // lanes idle.
    float* u = work.input;
    const float b0 = inputCoeff[0], b1 = inputCoeff[1], b2 = inputCoeff[2];
    const float a1 = inputCoeff[3], a2 = inputCoeff[4];
    const bool early = ! bassGliding;
    if (early)
        for (int h = 0; h < 2; ++h)
        {
            const DelayLine& d1 = lines[kDelay1L + h];
            d1.read (work.delayed[h], d1.writePos - static_cast<uint32_t> (lengths[kDelay1L + h]), m);
        }
    const bool shelved = bassCurrent != 1.0;
    const float keep = damping, take = 1.0f - damping;
    float dampL = dampState[0], dampR = dampState[1];
    Front::Run frontRun (front);
    Svf* const firstSections[4] = { frontRun.highPass12(), frontRun.highPass24First(), early ? &shelfL : nullptr,
                                    early ? &shelfR : nullptr };
    Svf* const secondSections[4] = { frontRun.highPass24Second(), lead ? follow[0] : nullptr,
                                     lead ? follow[1] : nullptr, lead ? follow[2] : nullptr };
    SvfQuad first, second;
    first.load (firstSections);
    second.load (secondSections);
    float state0 = inputState[0], state1 = inputState[1];
    // The previous step's front values and follower outputs.
    float x = 0.0f, y6 = 0.0f, y12 = 0.0f, stage = 0.0f;
    SvfQuad::Floats last {}, earlier {}; // the second vector's outputs of the last two steps
    const float* mid = work.mid;

    const int steps = m + (lead ? 4 : 1);
    for (int j = 0; j < steps; ++j)
    {
        // Whether sample j - s exists (always, away from the first four and the last steps).
        const auto has = [j, m] (int s)
        { return j >= s && j < m + s; };
        const bool edge = j < 4 || j >= m;
        const SvfQuad::Doubles in2 = { stage, lead && has (0) ? mid[j] : 0.0f, earlier[1], earlier[2] };
        SvfQuad::Floats out2;
        if (edge)
            second.step (in2, SvfQuad::Mask { has (1) ? -1 : 0, has (0) ? -1 : 0, has (2) ? -1 : 0, has (4) ? -1 : 0 },
                         out2);
        else
            second.step (in2, out2);
        const bool has1 = has (1);
        if (has1)
        {
            // The front's output for the previous sample, through the matched low-pass.
            const float f = frontRun.choose (x, y6, y12, out2[0]);
            float v = f;
            if (matchedInput)
            {
                const float y = b0 * f + state0;
                state0 = b1 * f - a1 * y + state1;
                state1 = b2 * f - a2 * y;
                if (std::fabs (state0) < kTinyFloat && std::fabs (state1) < kTinyFloat)
                    state0 = state1 = 0.0f;
                if (matched)
                    v = y;
            }
            u[j - 1] = v;
        }
        if (lead && has (4))
            followOut[j - 4] = out2[3];
        earlier = last;
        last = out2;

        if (has (0))
        {
            x = frontRun.delayed (inL[j], inR[j]);
            y6 = frontRun.sixDb (x);
            if (early)
            {
                dampL = flushTiny (keep * dampL + take * work.delayed[0][j]);
                dampR = flushTiny (keep * dampR + take * work.delayed[1][j]);
            }
            SvfQuad::Floats out1;
            first.step (SvfQuad::Doubles { x, x, dampL, dampR }, out1);
            y12 = out1[0];
            stage = out1[1];
            if (early)
            {
                work.damped[0][j] = shelved ? out1[2] : dampL;
                work.damped[1][j] = shelved ? out1[3] : dampR;
            }
        }
    }
    frontRun.end();
    first.store (firstSections);
    second.store (secondSections);
    inputState[0] = state0;
    inputState[1] = state1;
    dampState[0] = dampL;
    dampState[1] = dampR;

    // Input diffusers, one after the other over the chunk.
    for (int i = 0; i < 4; ++i)
    {
        DelayLine& line = lines[kDiffuser1 + i];
        const float g = i < 2 ? inputDiffusion1 : inputDiffusion2;
        float* v = work.read;
        float* w = work.written;
        line.read (v, line.writePos - static_cast<uint32_t> (lengths[kDiffuser1 + i]), m);
        for (int k = 0; k < m; ++k)
        {
            w[k] = u[k] - g * v[k];
            u[k] = g * w[k] + v[k];
        }
        line.write (w, m);
    }

    runStill (u, m, early);

    if (! lead)
    {
        glideTapDepth (m);
        readTaps (outL, 0, m, false);
        readTaps (outR, 1, m, false);
        if (follow != nullptr)
        {
            for (int k = 0; k < m; ++k)
                work.mid[k] = (outL[k] + outR[k]) * 0.5f;
            svfChain (follow, 3, work.mid, followOut, m);
        }
    }
}

void Tank::run (const float* inL, const float* inR, float* outL, float* outR, int n)
{
    run (inL, inR, outL, outR, n, nullptr, nullptr);
}

void Tank::run (const float* inL, const float* inR, float* outL, float* outR, int n, Svf* const* follow,
                float* followOut)
{
    // Chunks end on the 64-sample flush grid and never outrun the taps' room in their lines.
    int done = 0;
    while (done < n)
    {
        const int m = std::min ({ n - done, chunkLimit, kChunk - flushCounter });
        runChunk (inL + done, inR + done, outL + done, outR + done, m, follow,
                  followOut != nullptr ? followOut + done : nullptr);
        done += m;
        flushCounter += m;
        if (flushCounter >= kChunk)
        {
            flushCounter = 0;
            flushFilters();
        }
    }
}

} // namespace tarnwick::space::engines
