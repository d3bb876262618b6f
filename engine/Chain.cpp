#include "engine/Chain.h"

#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnwick::space::solvane
{

namespace
{
constexpr double kWetTrim = 0.28840315031266056; // -10.8 dB
constexpr float kOutputFloor = 0.06309573f;      // -24 dB
constexpr float kGainEpsilon = 1e-6f;
constexpr float kDuckEpsilon = 1e-4f;

float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }
float finiteOrZero (float v) { return std::isfinite (v) ? v : 0.0f; }
double square (float v) { return static_cast<double> (v) * static_cast<double> (v); }
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

Chain::Chain() = default;

double Chain::usableRate (double rate) { return rate > 0.0 && rate <= kMaxSampleRate ? rate : kDefaultRate; }

void Chain::prepare (double hostRate, int block)
{
    const double rate = usableRate (hostRate);
    sampleRate = rate;
    maxBlock = block < 2 ? 1 : block;
    engine.prepare (rate);

    for (std::vector<float>* buffer : { &rawL, &rawR, &engineOutL, &engineOutR, &engineInL, &engineInR, &duckGain,
                                        &duckEnvelopes, &duckThresholds, &duckAmounts })
        buffer->assign (static_cast<size_t> (maxBlock), 0.0f);

    freeze.prepare (rate);
    smoothCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.008 * rate)));
    duck.prepare (rate);

    applied = ChainParams {};
    prepared = true;
    snapNext = true;
    apply (applied, true);

    engine.reset();

    frozen = false;
    engineGain = 1.0f;
    engineRamp = Ramp::Steady;
    rampCountdown = 0;
    last = Readings {};
}

ChainParams Chain::sanitised (const ChainParams& p, const ChainParams& fallback)
{
    ChainParams s = p;
    s.amount = finiteOr (p.amount, fallback.amount);
    s.decay = finiteOr (p.decay, fallback.decay);
    s.tone = finiteOr (p.tone, fallback.tone);
    s.mix = finiteOr (p.mix, fallback.mix);
    s.output = finiteOr (p.output, fallback.output);
    s.predelay = finiteOr (p.predelay, fallback.predelay);
    s.bloom = finiteOr (p.bloom, fallback.bloom);
    s.density = finiteOr (p.density, fallback.density);
    s.mod = finiteOr (p.mod, fallback.mod);
    s.lowcut = finiteOr (p.lowcut, fallback.lowcut);
    s.voiceBLevel = finiteOr (p.voiceBLevel, fallback.voiceBLevel);
    s.duck = finiteOr (p.duck, fallback.duck);
    return s;
}

bool Chain::sameBits (const ChainParams& a, const ChainParams& b)
{
    using solvane::sameBits;
    return sameBits (a.amount, b.amount) && a.interval == b.interval && sameBits (a.decay, b.decay)
           && sameBits (a.tone, b.tone) && sameBits (a.mix, b.mix) && sameBits (a.output, b.output)
           && sameBits (a.predelay, b.predelay) && sameBits (a.bloom, b.bloom) && sameBits (a.density, b.density)
           && sameBits (a.mod, b.mod) && sameBits (a.lowcut, b.lowcut) && a.voiceB == b.voiceB
           && sameBits (a.voiceBLevel, b.voiceBLevel) && sameBits (a.duck, b.duck) && a.freeze == b.freeze
           && a.bypass == b.bypass;
}

void Chain::apply (const ChainParams& p, bool snap)
{
    receivedApplied = false;
    engines::Knobs knobs;
    knobs.predelay = p.predelay;
    knobs.lowcut = p.lowcut;
    knobs.tone = p.tone;
    knobs.density = static_cast<double> (p.density) / 100.0;
    knobs.mod = static_cast<double> (p.mod) / 100.0;
    knobs.lowcutSlope = 12;
    knobs.highcut = 20000.0;
    knobs.highcutSlope = 6;
    knobs.bassRatio = 1.0;

    engines::SolvaneKnobs own;
    own.amount = p.amount;
    own.interval = p.interval;
    own.voiceB = p.voiceB;
    own.voiceBLevel = p.voiceBLevel;
    own.bloom = p.bloom;

    const bool engineChanged = p.amount != applied.amount || p.interval != applied.interval
                               || p.decay != applied.decay || p.tone != applied.tone || p.predelay != applied.predelay
                               || p.bloom != applied.bloom || p.density != applied.density || p.mod != applied.mod
                               || p.lowcut != applied.lowcut || p.voiceB != applied.voiceB
                               || p.voiceBLevel != applied.voiceBLevel;
    if (snap || engineChanged)
        engine.setKnobs (knobs, p.decay, own, snap);

    const double r = std::clamp (static_cast<double> (p.mix) / 100.0, 0.0, 1.0);
    dry.target = static_cast<float> (r <= 0.5 ? 1.0 : (1.0 - r) / r);
    wet.target = static_cast<float> (r < 0.5 ? kWetTrim * r / (1.0 - r) : kWetTrim);
    out.target = p.output < -24.0f
                     ? kOutputFloor
                     : static_cast<float> (std::pow (10.0, std::min (static_cast<double> (p.output), 12.0) / 20.0));
    bypassMix.target = p.bypass ? 1.0f : 0.0f;
    duckAmount.target = static_cast<float> (std::clamp (static_cast<double> (p.duck) / 100.0, 0.0, 1.0));
    freeze.setReleaseTime (p.decay);

    if (snap)
    {
        dry.snap();
        wet.snap();
        out.snap();
        bypassMix.snap();
        duckAmount.snap();
    }
    applied = p;
}

void Chain::press (bool on)
{
    frozen = on;
    if (on)
    {
        freeze.hold();
        // The live engine fades out from where it is and restarts from silence,
        // so what is played while frozen rings over the held cloud.
        engineRamp = Ramp::Closing;
        rampCountdown = std::max (1, static_cast<int> (std::lroundf (static_cast<float> (freeze.sizes().fadeLength) * engineGain)));
    }
    else
    {
        freeze.release();
        if (engineRamp == Ramp::Closing)
            engineRamp = Ramp::Opening; // not reset yet: fades back in from where it was
    }
}

void Chain::process (const ChainParams& params, float* left, float* right, int n)
{
    last = Readings {};
    if (n <= 0 || left == nullptr || ! prepared)
        return;

    // A record with the same bits as the last one would set the same targets again.
    if (snapNext || ! receivedApplied || ! sameBits (params, received))
    {
        apply (sanitised (params, applied), snapNext);
        received = params;
        receivedApplied = true;
    }
    snapNext = false;
    if (applied.freeze != frozen)
        press (applied.freeze);

    Sums sums;
    for (int done = 0; done < n;)
    {
        int len = std::min (n - done, maxBlock);
        if (engineRamp == Ramp::Closing)
            len = std::min (len, rampCountdown); // the engine is reset exactly when its fade ends
        runSubBlock (left + done, right != nullptr ? right + done : nullptr, len, sums);
        done += len;
    }

    last.inputRms = static_cast<float> (std::sqrt (sums.input / n));
    last.wetRms = static_cast<float> (std::sqrt (sums.wet / (2.0 * n)));
    last.engineRmsA = static_cast<float> (std::sqrt (sums.feedback / n));
    last.engineRmsB = static_cast<float> (std::sqrt (sums.voiceB / n));
    last.duckDb = sums.duckDb;
    last.frozen = frozen;
    last.grainRms = static_cast<float> (std::sqrt (sums.grain / (2.0 * n)));
}

// The detector and the duck amount over n samples, their levels kept per sample, and the
// cuts from those levels in a run of their own: the gains into duckGain. (Inlined into each
// vector unit's version of duckWetMixSteady.)
__attribute__ ((always_inline)) inline void Chain::duckGains (DuckDetector::Run& detector,
                                                              Smoothed& amount,
                                                              int n,
                                                              float& duckDb)
{
    const float* xL = engineInL.data();
    const float* xR = engineInR.data();
    float* envelopes = duckEnvelopes.data();
    float* thresholds = duckThresholds.data();
    float* amounts = duckAmounts.data();
    for (int i = 0; i < n; ++i)
    {
        detector.detect (xL + i, xR + i);
        amount.step (smoothCoeff, kDuckEpsilon);
        envelopes[i] = detector.envelopeNow();
        thresholds[i] = detector.thresholdNow();
        amounts[i] = amount.current;
    }
    DuckDetector::Run::cuts (envelopes, thresholds, amounts, duckGain.data(), n, duckDb);
}

// (Defined ahead of its caller: a function built for several vector units must be.)
SOLVANE_WIDE void Chain::duckWetMixSteady (float* left, float* outR, int n, Sums& sums, bool wetOn)
{
    // duckWet, then the steady case of mix. A duck resting at 0 cuts nothing, and its detector
    // (which must run on: its state is used once the duck turns) shares the loop of the sum
    // and the mix. Otherwise the cuts come first (duckGains): the detector's levels in a loop of
    // their own, then the cuts from them in vector lanes.
    const float* xL = engineInL.data();
    const float* xR = engineInR.data();
    const float* wL = engineOutL.data();
    const float* wR = engineOutR.data();
    const float* gain = duckGain.data();
    DuckDetector::Run detector (duck);
    Smoothed amount = duckAmount;
    const bool resting = amount.current == 0.0f && amount.target == 0.0f;
    float duckDb = sums.duckDb;
    if (! resting)
        duckGains (detector, amount, n, duckDb);

    double wetSum = 0.0;
    const float d = dry.current, w = wet.current, o = out.current;
    for (int i = 0; i < n; ++i)
    {
        float l = wL[i], r = wR[i];
        if (resting)
        {
            detector.detect (xL + i, xR + i);
        }
        else
        {
            l *= gain[i]; // exactly l where there is no cut
            r *= gain[i];
        }
        wetSum += square (l) + square (r);
        if (wetOn)
        {
            left[i] = (d * xL[i] + w * l) * o;
            outR[i] = (d * xR[i] + w * r) * o;
        }
        else
        {
            left[i] = d * xL[i] * o;
            outR[i] = d * xR[i] * o;
        }
    }

    detector.store (duck);
    duckAmount = amount;
    sums.wet += wetSum;
    sums.duckDb = duckDb;
}

void Chain::runSubBlock (float* left, float* right, int n, Sums& sums)
{
    // The raw input is heard only through the bypass; while it rests at 0 it needs no copy.
    const bool bypassing = bypassMix.current != 0.0f || bypassMix.target != 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : l;
        engineInL[i] = finiteOrZero (l);
        engineInR[i] = finiteOrZero (r);
    }
    if (bypassing)
    {
        std::copy_n (left, n, rawL.data());
        std::copy_n (right != nullptr ? right : left, n, rawR.data());
    }

    engine.run (engineInL.data(), engineInR.data(), engineOutL.data(), engineOutR.data(), n);

    // From here on the engine's output buffers carry the wet signal.
    if (! frozen)
        freeze.capture (engineOutL.data(), engineOutR.data(), n);
    rampLive (n);
    sums.grain += freeze.addInto (engineOutL.data(), engineOutR.data(), n);
    // With steady gains and no bypass, the duck, the wet sum and the mix share one loop.
    float* outR = right != nullptr ? right : rawR.data();
    if (! bypassing && dry.current == dry.target && wet.current == wet.target && out.current == out.target)
    {
        duckWetMixSteady (left, outR, n, sums, wet.current != 0.0f);
    }
    else
    {
        duckWet (n, sums);
        mix (left, right, n);
    }

    if (engineRamp == Ramp::Closing && rampCountdown == 0)
    {
        engine.reset();
        engineGain = 1.0f;
        engineRamp = Ramp::Steady;
    }

    const engines::Solvane::Levels& levels = engine.levels();
    sums.input += square (levels.inputRms) * n;
    sums.feedback += square (levels.feedbackRms) * n;
    sums.voiceB += square (levels.voiceBRms) * n;
}

void Chain::rampLive (int n)
{
    float* eL = engineOutL.data();
    float* eR = engineOutR.data();
    const int fadeLength = freeze.sizes().fadeLength;
    if (engineRamp == Ramp::Closing)
    {
        for (int i = 0; i < n; ++i)
        {
            const int before = rampCountdown--;
            engineGain = before >= 2 ? static_cast<float> (rampCountdown) / static_cast<float> (fadeLength) : 0.0f;
            eL[i] *= engineGain;
            eR[i] *= engineGain;
        }
    }
    else if (engineRamp == Ramp::Opening)
    {
        const float rise = 1.0f / static_cast<float> (fadeLength);
        for (int i = 0; i < n && engineRamp == Ramp::Opening; ++i)
        {
            engineGain += rise;
            if (engineGain >= 1.0f)
            {
                engineGain = 1.0f;
                engineRamp = Ramp::Steady;
            }
            eL[i] *= engineGain;
            eR[i] *= engineGain;
        }
    }
}

void Chain::duckWet (int n, Sums& sums)
{
    // Local copies of the per-sample state keep it in registers. As in duckWetMixSteady: the
    // detector's levels and the cuts first, then the gains.
    const float* xL = engineInL.data();
    const float* xR = engineInR.data();
    float* wL = engineOutL.data();
    float* wR = engineOutR.data();
    DuckDetector::Run detector (duck);
    Smoothed amount = duckAmount;
    const bool resting = amount.current == 0.0f && amount.target == 0.0f;
    double wetSum = 0.0;
    float duckDb = sums.duckDb;

    if (resting)
    {
        for (int i = 0; i < n; ++i)
            detector.detect (xL + i, xR + i);
    }
    else
    {
        duckGains (detector, amount, n, duckDb);
        const float* gain = duckGain.data();
        for (int i = 0; i < n; ++i)
        {
            wL[i] *= gain[i]; // exactly wL[i] where there is no cut
            wR[i] *= gain[i];
        }
    }
    for (int i = 0; i < n; ++i)
        wetSum += square (wL[i]) + square (wR[i]);

    detector.store (duck);
    duckAmount = amount;
    sums.wet += wetSum;
    sums.duckDb = duckDb;
}

void Chain::mix (float* left, float* right, int n)
{
    const float* xL = engineInL.data();
    const float* xR = engineInR.data();
    const float* wL = engineOutL.data();
    const float* wR = engineOutR.data();
    const float* rL = rawL.data();
    const float* rR = rawR.data();
    // A mono call computes the right side too and drops it into its own raw copy,
    // each sample after it has been read.
    float* outR = right != nullptr ? right : rawR.data();

    const bool steady = dry.current == dry.target && wet.current == wet.target && out.current == out.target
                        && bypassMix.current == bypassMix.target;
    if (steady && bypassMix.current == 1.0f)
    {
        std::copy_n (rL, n, left);
        if (right != nullptr)
            std::copy_n (rR, n, right);
        return;
    }
    if (steady && bypassMix.current == 0.0f)
    {
        // The usual case: fixed gains, no bypass. Multiplying by an output gain of
        // exactly 1 changes nothing, so it needs no test.
        const float d = dry.current, w = wet.current, o = out.current;
        if (w == 0.0f)
            for (int i = 0; i < n; ++i)
            {
                left[i] = d * xL[i] * o;
                outR[i] = d * xR[i] * o;
            }
        else
            for (int i = 0; i < n; ++i)
            {
                left[i] = (d * xL[i] + w * wL[i]) * o;
                outR[i] = (d * xR[i] + w * wR[i]) * o;
            }
        return;
    }

    Smoothed d = dry, w = wet, o = out, b = bypassMix;
    for (int i = 0; i < n; ++i)
    {
        d.step (smoothCoeff, kGainEpsilon);
        w.step (smoothCoeff, kGainEpsilon);
        o.step (smoothCoeff, kGainEpsilon);
        b.step (smoothCoeff, kGainEpsilon);

        float yL = d.current * xL[i];
        float yR = d.current * xR[i];
        if (w.current != 0.0f)
        {
            yL += w.current * wL[i];
            yR += w.current * wR[i];
        }
        if (o.current != 1.0f)
        {
            yL *= o.current;
            yR *= o.current;
        }
        if (b.current == 1.0f)
        {
            yL = rL[i];
            yR = rR[i];
        }
        else if (b.current != 0.0f)
        {
            // The crossfade runs towards the sanitised input: for a finite sample that
            // is the input itself, and a non-finite one cannot spill into the output
            // while the bypass is only partly on.
            yL += b.current * (xL[i] - yL);
            yR += b.current * (xR[i] - yR);
        }
        left[i] = yL;
        outR[i] = yR;
    }
    dry = d;
    wet = w;
    out = o;
    bypassMix = b;
}

} // namespace tarnwick::space::solvane
