#include "engine/Tank.h"

#include "engine/CatmullRom.h"
#include "engine/DetMath.h"

#include "engine/DspUtil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarnwick::space::engines {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDattorroRate = 29761.0;
constexpr double kInputCornerHz = 17779.99609375;
constexpr double kToneKnee = 8889.998046875;
constexpr double kKneeSpan = 1.7794617217185245; // ln(kToneKnee / 1500)

// The tank line that output-tap line number k reads (a larger number reads delay 2 right).
int tapLine(int k)
{
    return Tank::kDelay1L + std::clamp(k, 0, 5);
}

} // namespace

Tank::Tank()
{
    for (auto& taps : hallTaps)
        taps.reserve(16);
    for (auto& wanders : hallWanders)
        wanders.reserve(16);
}

void Tank::prepare(double sr, const Shape& s)
{
    shape = s;
    sampleRate = sr;
    scale = sr / kDattorroRate * s.size;
    wanderMod = s.wanderMod;
    onset = s.onset;
    motion = s.motion;
    decayDiffusion1 = static_cast<float>(0.7 * s.decayDiffusion);

    front.prepare(sr);

    auto size = [this](int line, double minimum) {
        const uint32_t n = powerOfTwoAtLeast(minimum);
        lines[line].buffer.assign(n, 0.0f);
        lines[line].mask = n - 1;
        lines[line].writePos = 0;
    };

    const double diffusers[4] = {142, 107, 379, 277};
    for (int i = 0; i < 4; ++i)
    {
        double len = diffusers[i] * scale;
        if (s.diffuserScale != 1.0)
            len *= s.diffuserScale;
        lengths[kDiffuser1 + i] = static_cast<int>(std::max(1L, std::lround(len)));
        size(kDiffuser1 + i, lengths[kDiffuser1 + i] + 8.0);
    }

    // Left half then right half: all-pass 1, delay 1, all-pass 2, delay 2.
    const double halves[2][4] = {{672, 4453, 1800, 3720}, {908, 4217, 2656, 3163}};
    const double room = std::ceil(std::max(1.0, s.excursion)
                                  * static_cast<double>(std::max(1L, std::lround(40.0 * scale))));
    for (int h = 0; h < 2; ++h)
    {
        const int order[4] = {kAllPass1L + h, kDelay1L + h, kAllPass2L + h, kDelay2L + h};
        for (int k = 0; k < 4; ++k)
        {
            const int line = order[k];
            lengths[line] = static_cast<int>(std::max(1L, std::lround(halves[h][k] * scale)));
            size(line, lengths[line] + (k == 0 ? room + 8.0 : 12.0));
        }
    }

    const uint32_t seeds[2] = {0x9e3779b9u, 0x7f4a7c15u};
    for (int h = 0; h < 2; ++h)
    {
        Wander& w = allPassWander[h];
        w = Wander{};
        w.seed = seeds[h];
        w.state = seeds[h];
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
        const int count = table != nullptr ? std::max(0, s.tapCount) : 0;
        hallTaps[side].clear();
        hallWanders[side].clear();
        for (int i = 0; i < count; ++i)
        {
            const HallTap& t = table[i];
            CTap tap;
            tap.line = static_cast<int>(t.line);
            tap.delay = static_cast<int>(std::max(1L, std::lround(t.delay * scale)));
            tap.gain = static_cast<float>(t.sign * std::pow(10.0, t.gainDb / 20.0));
            tap.modSamples = t.modMs * 0.001 * sr;
            hallTaps[side].push_back(tap);

            Wander w;
            w.state = 1;
            w.seed = static_cast<uint32_t>(side) * 1663821227u - static_cast<uint32_t>(i) * 1640531527u
                     - 900549082u;
            w.sampleRate = sr;
            w.minSeconds = 1.0;
            w.spanSeconds = 2.0;
            hallWanders[side].push_back(w);

            if (t.modMs > 0.0f)
                tapsModulated = true;

            // The line a tap reads must hold the tap's longest reach.
            DelayLine& line = lines[tapLine(tap.line)];
            const double reach = tap.delay + std::ceil(2.0 * tap.modSamples);
            if (static_cast<double>(line.buffer.size()) < reach + 16.0)
                size(tapLine(tap.line),
                     std::max(reach + 8.0, lengths[tapLine(tap.line)] + 4.0) + 8.0);
        }
    }

    // Taps are read after a whole chunk has been written: a chunk must not overwrite what
    // a tap still has to read.
    chunkLimit = kChunk;
    for (int side = 0; side < 2; ++side)
        for (const CTap& tap : hallTaps[side])
        {
            const double reach = tap.delay + 3.0 + std::ceil(2.0 * tap.modSamples);
            const double room = static_cast<double>(lines[tapLine(tap.line)].buffer.size()) - reach - 1.0;
            chunkLimit = static_cast<int>(std::clamp(room, 1.0, static_cast<double>(chunkLimit)));
        }

    modCoeff = 1.0 - std::exp(-1.0 / (0.5 * sr));
    matchedInput = s.dampRatio != 1.0 || s.inputCorner != 1.0;
    const double fc = matchedInput ? s.inputCorner * kInputCornerHz : kInputCornerHz;

    // First-order low-pass whose magnitude at Nyquist matches an analog one at fm.
    const double fm = std::min({0.495 * sr, 0.45 * sr, fc});
    const double v = 1.0 / std::sqrt(1.0 + (sr / (2.0 * fm)) * (sr / (2.0 * fm)));
    const double c = std::cos(2.0 * kPi * fm / sr);
    const double p = 0.5 * v * v * (1.0 - c);
    const double q = 0.5 * (1.0 + c);
    const double w = p + q - 0.5;
    const double b = 2.0 * (p - q) + c;
    const double x = std::sqrt(std::max(0.0, b * b - 4.0 * w * w)) - b;
    const double y = x > 1e-12 ? 2.0 * w / x : 0.0;
    inputFilter[0] = ((1.0 - y) + (1.0 + y) * v) / 2.0;
    inputFilter[1] = ((1.0 - y) - (1.0 + y) * v) / 2.0;
    inputFilter[2] = 0.0;
    inputFilter[3] = -y;
    inputFilter[4] = 0.0;
    for (int i = 0; i < 5; ++i)
        inputCoeff[i] = static_cast<float>(inputFilter[i]);

    userLpOn = false;
    highcut = -1.0;
    shelfL.prepare(sr, 1);
    shelfR.prepare(sr, 1);
    bassCurrent = bassTarget = 1.0;
    shelfDb = 0.0;
    bassGliding = false;

    snap = true;
    reset();
}

void Tank::updateShelves()
{
    shelfDb = std::clamp(std::log10(std::max(1e-6, static_cast<double>(decay))) * (2.0 / bassCurrent - 2.0)
                             * 20.0,
                         -24.0, 24.0);
    const double corner = std::min(0.49 * sampleRate, 250.0);
    shelfL.setLowShelf(corner, shelfDb);
    shelfR.setLowShelf(corner, shelfDb);
}

void Tank::setKnobs(const Knobs& knobs, double decayGain)
{
    front.set(knobs.predelay, knobs.lowcut, knobs.lowcutSlope, snap);

    decay = std::clamp(static_cast<float>(decayGain), 0.0f, 0.97f);
    if (shape.decayDiffusion2 >= 0.0)
        decayDiffusion2 = static_cast<float>(shape.decayDiffusion2);
    else
        decayDiffusion2 = std::clamp(0.15f + decay, 0.25f, 0.5f);

    if (knobs.tone >= 20000.0 && !matchedInput)
    {
        damping = 0.0005f;
    }
    else
    {
        const double c = std::min(knobs.tone, 20000.0);
        const double r = shape.dampRatio;
        double f;
        if (c >= kToneKnee || (shape.dampRatio == 1.0 && shape.inputCorner == 1.0))
            f = std::max(shape.dampFloor, c * r);
        else
            f = r * kToneKnee
                * std::pow(1000.0 / (r * kToneKnee), std::log(kToneKnee / std::max(1500.0, c)) / kKneeSpan);
        damping = static_cast<float>(std::exp(-2.0 * kPi * f / sampleRate));
    }

    // The user low-pass passes its input unchanged (the engine always asks for 20 kHz).
    highcut = knobs.highcut;
    userLpOn = knobs.highcut < 20000.0;

    bassTarget = std::clamp(knobs.bassRatio, 0.5, 2.0);
    if (snap)
        bassCurrent = bassTarget;
    updateShelves();
    bassGliding = bassCurrent != bassTarget;

    const double d = std::clamp(knobs.density, 0.0, 1.25);
    inputDiffusion1 = static_cast<float>(shape.diffusion * 0.75 * d);
    inputDiffusion2 = static_cast<float>(shape.diffusion * 0.625 * d);

    const double m = std::clamp(knobs.mod, 0.0, 2.0);
    excursion = m * excursionScale;
    modTarget = m;
    if (snap)
    {
        modCurrent = modTarget;
        snap = false;
    }
}

Tank::Coefficients Tank::coefficients() const
{
    return {decay, decayDiffusion1, decayDiffusion2, inputDiffusion1, inputDiffusion2, damping};
}

void Tank::reset()
{
    front.reset();
    for (auto& line : lines)
    {
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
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
        bassCurrent = std::min(bassTarget, bassCurrent * kStep);
    else
        bassCurrent = std::max(bassTarget, bassCurrent / kStep);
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

void Tank::runStill(const float* in, int m)
{
    // Modulation of the two all-passes, for the whole chunk.
    double* mod[2] = {work.modA, work.modB};
    if (wanderMod)
    {
        allPassWander[0].fill(work.modA, m);
        allPassWander[1].fill(work.modB, m);
    }
    else
    {
        for (int k = 0; k < m; ++k)
        {
            lfoPhase += 1.0 / sampleRate;
            if (lfoPhase >= 1.0)
                lfoPhase -= 1.0;
            work.modA[k] = core::det::sin(2.0 * kPi * lfoPhase);
            work.modB[k] = core::det::cos(2.0 * kPi * lfoPhase);
        }
    }

    Svf* shelves[2] = {&shelfL, &shelfR};
    DelayLine& d2L = lines[kDelay2L];
    DelayLine& d2R = lines[kDelay2R];
    const uint32_t d2LenL = static_cast<uint32_t>(lengths[kDelay2L]);
    const uint32_t d2LenR = static_cast<uint32_t>(lengths[kDelay2R]);

    for (int k = 0; k < m; ++k)
    {
        if (bassGliding)
            glideBass();

        // The cross feeds are read before either half writes.
        const float cross[2] = {d2R.buffer[(d2R.writePos - d2LenR) & d2R.mask],
                                d2L.buffer[(d2L.writePos - d2LenL) & d2L.mask]};
        const bool shelved = bassCurrent != 1.0;

        for (int h = 0; h < 2; ++h)
        {
            // Modulated all-pass.
            DelayLine& ap1 = lines[kAllPass1L + h];
            const double d = mod[h][k] * excursion + lengths[kAllPass1L + h];
            const int i = static_cast<int>(d);
            const double t = d - i;
            const uint32_t r = ap1.writePos - static_cast<uint32_t>(i);
            float v;
            if (t == 0.0)
                v = ap1.buffer[r & ap1.mask];
            else
                v = static_cast<float>(catmullRom(ap1.buffer[(r + 1) & ap1.mask], ap1.buffer[r & ap1.mask],
                                                  ap1.buffer[(r - 1) & ap1.mask], ap1.buffer[(r - 2) & ap1.mask],
                                                  t));
            const float w = decayDiffusion1 * v + in[k] + cross[h] * decay;
            ap1.buffer[ap1.writePos & ap1.mask] = flushTiny(w);
            ++ap1.writePos;
            const float a = v - w * decayDiffusion1;

            // Delay 1.
            DelayLine& d1 = lines[kDelay1L + h];
            const float delayed =
                d1.buffer[(d1.writePos - static_cast<uint32_t>(lengths[kDelay1L + h])) & d1.mask];
            d1.buffer[d1.writePos & d1.mask] = a;
            ++d1.writePos;

            // Damping low-pass, then the bass shelf (its states always advance).
            float s = flushTiny(damping * dampState[h] + (1.0f - damping) * delayed);
            dampState[h] = s;
            const float shelf = static_cast<float>(shelves[h]->tick(s));
            if (shelved)
                s = shelf;

            // All-pass 2.
            DelayLine& ap2 = lines[kAllPass2L + h];
            const float q =
                ap2.buffer[(ap2.writePos - static_cast<uint32_t>(lengths[kAllPass2L + h])) & ap2.mask];
            const float w2 = s * decay - decayDiffusion2 * q;
            ap2.buffer[ap2.writePos & ap2.mask] = flushTiny(w2);
            ++ap2.writePos;
            const float y2 = w2 * decayDiffusion2 + q;

            // Delay 2.
            DelayLine& d2 = lines[kDelay2L + h];
            d2.buffer[d2.writePos & d2.mask] = flushTiny(y2);
            ++d2.writePos;
        }
    }
}

void Tank::readTaps(float* out, int side, int m)
{
    std::fill(out, out + m, 0.0f);
    const int count = static_cast<int>(hallTaps[side].size());
    for (int index = 0; index < count; ++index)
    {
        const CTap& tap = hallTaps[side][index];
        const DelayLine& line = lines[tapLine(tap.line)];
        const float* buffer = line.buffer.data();
        const uint32_t mask = line.mask;
        // The line's write position at the chunk's first sample, after that sample's write.
        const uint32_t first = line.writePos - static_cast<uint32_t>(m) + 1u;
        const float gain = tap.gain;

        if (tap.modSamples <= 0.0)
        {
            // Fixed tap: one contiguous run, or two where the ring wraps.
            uint32_t start = (first - 1u - static_cast<uint32_t>(tap.delay)) & mask;
            int k = 0;
            while (k < m)
            {
                const int run = std::min(m - k, static_cast<int>(mask + 1u - start));
                const float* src = buffer + start;
                float* dst = out + k;
                for (int j = 0; j < run; ++j)
                    dst[j] += gain * src[j];
                k += run;
                start = 0;
            }
            continue;
        }

        // Wandering tap: a Catmull-Rom read at a delay that moves with its source and the depth.
        // Positions first, then the four neighbours, then the curve, each a loop of its own.
        // (A whole-sample position gives the sample itself; an output sum is never -0, so the
        // curve's +0 for a -0 sample changes no sum.)
        hallWanders[side][index].fill(work.wander, m);
        const double depth = tap.modSamples;
        const double delay = tap.delay;
        for (int k = 0; k < m; ++k)
        {
            const double d = std::max(2.0, work.wander[k] * depth * work.modDepth[k] + delay + 1.0);
            const int i = static_cast<int>(d);
            work.frac[k] = d - i;
            work.index[k] = static_cast<int32_t>(static_cast<uint32_t>(k) - static_cast<uint32_t>(i));
        }
        for (int k = 0; k < m; ++k)
        {
            const uint32_t r = first + static_cast<uint32_t>(work.index[k]);
            work.p0[k] = buffer[(r + 1) & mask];
            work.p1[k] = buffer[r & mask];
            work.p2[k] = buffer[(r - 1) & mask];
            work.p3[k] = buffer[(r - 2) & mask];
        }
        for (int k = 0; k < m; ++k)
            out[k] += gain * static_cast<float>(catmullRom(work.p0[k], work.p1[k], work.p2[k], work.p3[k], work.frac[k]));
    }
    for (int k = 0; k < m; ++k)
        out[k] *= 0.6f;
}

void Tank::runChunk(const float* inL, const float* inR, float* outL, float* outR, int m)
{
    // Front stage and matched input low-pass.
    float* u = work.input;
    const float b0 = inputCoeff[0], b1 = inputCoeff[1], b2 = inputCoeff[2];
    const float a1 = inputCoeff[3], a2 = inputCoeff[4];
    for (int k = 0; k < m; ++k)
    {
        const float f = front.tick(inL[k], inR[k]);
        float x = f;
        if (matchedInput)
        {
            const float y = b0 * f + inputState[0];
            inputState[0] = b1 * f - a1 * y + inputState[1];
            inputState[1] = b2 * f - a2 * y;
            if (std::fabs(inputState[0]) < 1e-15f && std::fabs(inputState[1]) < 1e-15f)
                inputState[0] = inputState[1] = 0.0f;
            if (matched)
                x = y;
        }
        u[k] = x;
    }

    // Input diffusers, one after the other over the chunk.
    for (int i = 0; i < 4; ++i)
    {
        DelayLine& line = lines[kDiffuser1 + i];
        const float g = i < 2 ? inputDiffusion1 : inputDiffusion2;
        const uint32_t length = static_cast<uint32_t>(lengths[kDiffuser1 + i]);
        float* buffer = line.buffer.data();
        const uint32_t mask = line.mask;
        const uint32_t wp = line.writePos;
        for (int k = 0; k < m; ++k)
        {
            const uint32_t p = wp + static_cast<uint32_t>(k);
            const float v = buffer[(p - length) & mask];
            const float w = u[k] - g * v;
            buffer[p & mask] = flushTiny(w);
            u[k] = g * w + v;
        }
        line.writePos = wp + static_cast<uint32_t>(m);
    }

    runStill(u, m);

    // The taps' wander depth, sample by sample.
    for (int k = 0; k < m; ++k)
    {
        modCurrent += (modTarget - modCurrent) * modCoeff;
        if (std::fabs(modCurrent) < DBL_MIN)
            modCurrent = 0.0;
        work.modDepth[k] = modCurrent;
    }
    readTaps(outL, 0, m);
    readTaps(outR, 1, m);
}

void Tank::run(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    // Chunks end on the 64-sample flush grid and never outrun the taps' room in their lines.
    int done = 0;
    while (done < n)
    {
        const int m = std::min({n - done, chunkLimit, kChunk - flushCounter});
        runChunk(inL + done, inR + done, outL + done, outR + done, m);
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
