/*
 * Turns settings into targets and audio into passes that chase them: setKnobs computes filter
 * corners, gain targets and tap delays, and pass moves the gains and taps towards them sample by
 * sample. In a pass, the mono input and voice B go through the pre-delay ring into the hall, and
 * the hall's filtered, shifted mid goes into the loop ring, where a later pass picks it up. Both
 * rings share one write position, which advances at the end of a pass. prepare has to come first;
 * until then run gives silence.
 */
#include "engine/SolvaneEngine.h"

#include "engine/DetMath.h"
#include "engine/HallTables.h"

#include "engine/DspUtil.h"
#include "engine/Lanes.h"
#include "engine/SvfLanes.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::space::engines
{
namespace
{

// Keeps a NaN or infinite setting from reaching the gains and filters: setKnobs passes the stored
// value as fallback, so a bad field leaves the previous setting in force.
double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}

// Input samples: non-finite as 0, limited to +-8.
float sanitised (float x)
{
    return std::isfinite (x) ? std::clamp (x, -8.0f, 8.0f) : 0.0f;
}

} // namespace

Solvane::Solvane() = default;

void Solvane::prepare (double sr)
{
    sampleRate = sr;
    tank.prepare (sr, Shape {});
    tank.setSwitches (true, true);
    feedbackShifterOk = feedbackShifter.prepare (sr, kPass, 1);
    voiceBShifterOk = voiceBShifter.prepare (sr, kPass, 1);
    filterDelay = static_cast<int> (std::max (1L, std::lround (0.05 * sr)));

    feedbackHighPass.prepare (sr, 1);
    feedbackHighPass.setHighPass (std::min (0.49 * sr, 200.0), kButterworth2K);
    feedbackLowPass.prepare (sr, 1);
    voiceBLowPass.prepare (sr, 1);

    // Each ring holds its longest delay plus a margin: 250 ms of pre-delay, and for the loop 300
    // ms of bloom plus the fixed 64-sample pass.
    preRing.prepare (std::ceil (0.25 * sr) + 2.0);
    loopRing.prepare (std::ceil (0.3 * sr) + 66.0);
    prepared = true;

    const int fade = static_cast<int> (std::max (1L, std::lround (0.02 * sr)));
    preTap.fadeLength = fade;
    loopTap.fadeLength = fade;
    // One-pole steps for time constants of 50 ms up and 2 ms down for the feedback gain, and 30 ms
    // for voice B. At 48 kHz the rise covers about 0.04 % of the remaining distance per sample,
    // the fall about 1 %.
    riseCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * sr)));
    fallCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.002 * sr)));
    voiceBCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.03 * sr)));

    knobs = Knobs {};
    decay = 4.0;
    amount = 0.5;
    voiceBLevel = -6.0;
    bloom = 0.0;
    interval = 12;
    voiceB = 0;
    voiceBActive = 0;
    snap = true;

    setKnobs (Knobs {}, 4.0, SolvaneKnobs {});
    reset();
    // The setKnobs call above lowered this flag, so it is raised again to let the first real
    // settings replace the defaults without a glide.
    snap = true;
}

// Requests a tap delay. While a crossfade runs only pending changes, because moving next in
// mid-fade would click; read starts the following fade from pending. Of several requests made
// during one fade, the last one counts.
void Solvane::ask (Tap& tap, int delay, bool jump)
{
    if (jump)
    {
        tap.current = tap.next = tap.pending = delay;
        tap.countdown = 0;
        return;
    }
    tap.pending = delay;
    if (tap.countdown == 0 && delay != tap.current)
    {
        tap.next = delay;
        tap.countdown = tap.fadeLength;
    }
}

void Solvane::setKnobs (const Knobs& k, double newDecay, const SolvaneKnobs& sk, bool snapNow)
{
    const double sr = sampleRate;
    const bool jump = snapNow || snap;
    snap = false;

    knobs.predelay = finiteOr (k.predelay, knobs.predelay);
    knobs.lowcut = finiteOr (k.lowcut, knobs.lowcut);
    knobs.tone = finiteOr (k.tone, knobs.tone);
    knobs.density = finiteOr (k.density, knobs.density);
    knobs.mod = finiteOr (k.mod, knobs.mod);
    knobs.highcut = finiteOr (k.highcut, knobs.highcut);
    knobs.bassRatio = finiteOr (k.bassRatio, knobs.bassRatio);
    knobs.lowcutSlope = k.lowcutSlope;
    knobs.highcutSlope = k.highcutSlope;
    decay = finiteOr (newDecay, decay);
    amount = finiteOr (sk.amount, amount);
    voiceBLevel = finiteOr (sk.voiceBLevel, voiceBLevel);
    bloom = finiteOr (sk.bloom, bloom);
    // An interval of 0 or beyond two octaves is ignored and the old one stays. For voice B, 0 is
    // accepted, since it means off.
    if (sk.interval != 0 && sk.interval >= -24 && sk.interval <= 24)
        interval = sk.interval;
    if (sk.voiceB >= -24 && sk.voiceB <= 24)
        voiceB = sk.voiceB;

    // Pre-delay: the front of the hall adds one sample of its own.
    const long p = knobs.predelay < 0.0 ? 0L : std::lround (std::min (250.0, knobs.predelay) * 0.001 * sr);
    // At 48 kHz, 10 ms gives p = 480 and a tap delay of 479. A pre-delay of 0 gives a delay of 0,
    // which works because pass writes a sample to the ring before reading it.
    const int preDelay = static_cast<int> (std::max (1L, p) - 1);

    // The hall gets no pre-delay of its own; its decay gain comes from the tables.
    Knobs hallKnobs = knobs;
    hallKnobs.predelay = 0.0;
    const double t = std::clamp (decay, 0.25, 10.0);
    tank.setKnobs (hallKnobs, tableCoeff (4, t, std::max (kToneAtDampFloor, knobs.tone)), jump);

    feedbackShifter.setSemitones (static_cast<float> (std::clamp (interval, -24, 24)));

    // An upward interval keeps the shifted signal under a quarter of the sample rate.
    double h = 6000.0;
    // At 48 kHz an interval of 24 gives 48000 / (4 * 4) = 3000 Hz, which lands at 12 kHz after the
    // shift. At 12 semitones the formula gives exactly the 6000 Hz ceiling.
    if (interval > 0)
        h = std::min (6000.0, sr / (4.0 * core::det::exp2 (interval / 12.0)));
    feedbackLowPass.setCorner (std::min (0.45 * sr, h), jump, filterDelay);

    // A longer decay lowers the feedback gain, since the hall holds the sound longer.
    const double a = std::clamp (amount, 0.0, 1.0);
    const double m = knobs.bassRatio < 1.0 ? 1.0 : std::pow (std::min (2.0, knobs.bassRatio), 0.25);
    // With amount 0.5, decay 4 s and bass ratio 1 this is 0.45 / sqrt (2.27), about 0.30. The 0.66
    // floor stops the gain from growing further at short decays. Amount 0 gives an exact zero,
    // which pass tests for to leave the feedback out.
    feedbackGain.target = a == 0.0 ? 0.0f
                                   : static_cast<float> (0.9 * a / std::sqrt (std::max (0.66, 0.48 * t * m + 0.35)));

    // The loop ring is written only at the end of a pass, so its delay must be at least a whole
    // pass. With 64 samples added, even the last sample of a full pass reads one that was already
    // written.
    const int loopDelay = static_cast<int> (std::lround (std::clamp (bloom, 0.0, 300.0) * 0.001 * sr)) + kPass;

    if (voiceB != 0)
    {
        // A level below -60 dB is held at 0.001, which is -60 dB. The target therefore stays above
        // zero while voice B is on, and pass does not retire it.
        voiceBGain.target = voiceBLevel < -60.0 ? 0.001f
                                                : static_cast<float> (std::pow (10.0, std::min (0.0, voiceBLevel) / 20.0));
        // voiceBActive is the interval being heard and may lag behind voiceB: after switching off
        // it keeps its value until the gain has faded out. Returning to the same interval during
        // that fade skips this block and simply lets the gain rise again.
        if (voiceB != voiceBActive)
        {
            const bool wasIdle = voiceBActive == 0;
            if (wasIdle)
            {
                // An idle voice still holds sound from its last use. Resetting before setSemitones
                // also makes the shifter start at the new interval instead of gliding to it.
                voiceBShifter.reset();
                voiceBLowPass.clear();
            }
            voiceBActive = voiceB;
            voiceBShifter.setSemitones (static_cast<float> (std::clamp (voiceB, -24, 24)));
            double j = 0.45 * sr;
            // Filtering before the shift keeps the raised signal below half the sample rate: at 48
            // kHz and +12 semitones the corner is 9000 Hz, which becomes 18 kHz.
            if (voiceB > 0)
                j = std::min (j, 0.375 * sr / core::det::exp2 (voiceB / 12.0));
            voiceBLowPass.setCorner (j, wasIdle || jump, filterDelay);
        }
    }
    else
    {
        voiceBGain.target = 0.0f;
    }

    if (jump)
    {
        feedbackGain.snap();
        voiceBGain.snap();
        // With the gain snapped to zero there is no fade-out left to wait for, so voice B stops at
        // once.
        if (voiceB == 0)
            voiceBActive = 0;
    }
    ask (preTap, preDelay, jump);
    ask (loopTap, loopDelay, jump);
}

// Silences the signal path but keeps the settings: gains, filters and taps jump to their latest
// requested values, so no glide or crossfade is left over.
void Solvane::reset()
{
    tank.reset();
    feedbackShifter.reset();
    voiceBShifter.reset();

    feedbackHighPass.clear();
    feedbackLowPass.clear();
    voiceBLowPass.clear();
    feedbackLowPass.settle();
    voiceBLowPass.settle();

    phase = 0;
    preRing.clear();
    loopRing.clear();
    writePos = 0;

    for (Tap* tap : { &preTap, &loopTap })
    {
        tap->current = tap->next = tap->pending;
        tap->countdown = 0;
    }

    feedbackGain.snap();
    voiceBGain.snap();
    voiceBActive = voiceB;

    last = Levels {};
}

// Must be called once per sample, since it also advances the crossfade. The new position's weight
// starts at 0 and ends at (fadeLength - 1) / fadeLength; the following sample reads the new
// position alone. If another delay was requested meanwhile, the next fade starts straight away.
float Solvane::read (Tap& tap, const DelayRing& ring, uint32_t p)
{
    float y = ring[p - static_cast<uint32_t> (tap.current)];
    if (tap.countdown != 0)
    {
        const float z = ring[p - static_cast<uint32_t> (tap.next)];
        const int c = tap.countdown;
        y = y + (z - y) * static_cast<float> (tap.fadeLength - c) / static_cast<float> (tap.fadeLength);
        if (--tap.countdown == 0)
        {
            tap.current = tap.next;
            if (tap.pending != tap.next)
            {
                tap.next = tap.pending;
                tap.countdown = tap.fadeLength;
            }
        }
    }
    return y;
}

// Processes n samples, at most 64 because the work buffers are that long. run keeps to this by
// cutting its block at the grid.
SOLVANE_WIDE void Solvane::pass (const float* inL, const float* inR, float* outL, float* outR, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float l = sanitised (inL[i]);
        const float r = sanitised (inR[i]);
        mono[i] = (l + r) * 0.5f;
        inputSum += static_cast<double> (l) * l + static_cast<double> (r) * r;
    }

    if (voiceBActive != 0)
    {
        Svf* const stages[2] = { &voiceBLowPass.first, &voiceBLowPass.second };
        svfChain (stages, 2, mono, voiceBBuf, n);
        float* channel = voiceBBuf;
        if (! voiceBShifterOk || ! voiceBShifter.process (&channel, 1, n))
            std::fill (voiceBBuf, voiceBBuf + n, 0.0f);
    }

    const bool feedbackActive = feedbackGain.current != 0.0f || feedbackGain.target != 0.0f;

    // Everything that could change within the pass must be at rest here, as the steady branch
    // reads the taps and gains once and never advances them.
    const bool steady = preTap.countdown == 0 && loopTap.countdown == 0
                        && feedbackGain.current == feedbackGain.target
                        && (voiceBActive == 0 || voiceBGain.current == voiceBGain.target);
    if (steady)
    {
        // No crossfade and no glide running: the same steps, stage by stage over the pass.
        const float vb = voiceBActive != 0 ? voiceBGain.current : 0.0f;
        // The whole pass is written before the next loop reads it back, because a pre-delay
        // shorter than the pass reads samples written here.
        for (int i = 0; i < n; ++i)
        {
            float w = mono[i];
            if (vb != 0.0f)
            {
                const float v = vb * voiceBBuf[i];
                w += v;
                voiceBSum += static_cast<double> (v) * v;
            }
            preRing[writePos + static_cast<uint32_t> (i)] = flushTiny (w);
        }
        const uint32_t preFrom = writePos - static_cast<uint32_t> (preTap.current);
        const uint32_t loopFrom = writePos - static_cast<uint32_t> (loopTap.current);
        const float gain = feedbackGain.current;
        for (int i = 0; i < n; ++i)
        {
            float x = preRing[preFrom + static_cast<uint32_t> (i)];
            if (feedbackActive)
            {
                const float f = std::clamp (loopRing[loopFrom + static_cast<uint32_t> (i)] * gain,
                                            -8.0f, 8.0f);
                x += f;
                feedbackSum += static_cast<double> (f) * f;
            }
            tankInL[i] = x;
            tankInR[i] = x;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const uint32_t p = writePos + static_cast<uint32_t> (i);
            float w = mono[i];
            if (voiceBActive != 0)
            {
                voiceBGain.step (voiceBCoeff, 1e-6f);
                if (voiceBGain.current != 0.0f)
                {
                    const float v = voiceBGain.current * voiceBBuf[i];
                    w += v;
                    voiceBSum += static_cast<double> (v) * v;
                }
            }
            preRing[p] = flushTiny (w);
            float x = read (preTap, preRing, p);
            // Read even when the feedback is off, so that a crossfade of the loop tap still runs
            // to its end.
            float f = read (loopTap, loopRing, p);
            if (feedbackActive)
            {
                feedbackGain.step (feedbackGain.current < feedbackGain.target ? riseCoeff : fallCoeff, 1e-6f);
                f = std::clamp (f * feedbackGain.current, -8.0f, 8.0f);
                x += f;
                feedbackSum += static_cast<double> (f) * f;
            }
            tankInL[i] = x;
            tankInR[i] = x;
        }
    }

    // Retired only once the fade has landed exactly on zero, which Smoothed guarantees through its
    // eps; until then the filter and shifter have to keep running.
    if (voiceBActive != 0 && voiceBGain.current == 0.0f && voiceBGain.target == 0.0f)
        voiceBActive = 0;

    // The hall, with the feedback filters over the mid of its output.
    Svf* const stages[3] = { &feedbackHighPass, &feedbackLowPass.first, &feedbackLowPass.second };
    tank.run (tankInL, tankInR, outL, outR, n, stages, feedback);
    float* channel = feedback;
    // Runs at zero feedback gain too, so the loop ring already holds recent hall output when the
    // amount is turned up. A failed shift feeds back silence instead of unshifted sound.
    if (! feedbackShifterOk || ! feedbackShifter.process (&channel, 1, n))
        std::fill (feedback, feedback + n, 0.0f);

    loopRing.write (writePos, feedback, n);
    writePos += static_cast<uint32_t> (n);
}

void Solvane::run (const float* inL, const float* inR, float* outL, float* outR, int n)
{
    if (! prepared)
    {
        std::fill (outL, outL + std::max (0, n), 0.0f);
        std::fill (outR, outR + std::max (0, n), 0.0f);
        return;
    }

    inputSum = feedbackSum = voiceBSum = 0.0;
    int done = 0;
    while (done < n)
    {
        // A pass ends at the block's end or at the next grid point, whichever is nearer. With
        // phase 40 and n = 100 the passes are 24, 64 and 12 samples, leaving phase at 12.
        const int length = std::min (n - done, kPass - phase);
        pass (inL + done, inR + done, outL + done, outR + done, length);
        done += length;
        phase += length;
        if (phase == kPass)
        {
            // Filter upkeep and corner movement happen only here, so their pace follows the sample
            // count and not the caller's block size.
            phase = 0;
            feedbackHighPass.flush();
            feedbackLowPass.flush();
            voiceBLowPass.flush();
            feedbackLowPass.advance();
            voiceBLowPass.advance();
        }
    }

    if (n > 0)
    {
        // inputSum holds the squares of both sides, hence the half; the other two sums are mono.
        last.inputRms = static_cast<float> (std::sqrt (0.5 * inputSum / n));
        last.feedbackRms = static_cast<float> (std::sqrt (feedbackSum / n));
        last.voiceBRms = static_cast<float> (std::sqrt (voiceBSum / n));
    }
    else
    {
        last = Levels {};
    }
}

} // namespace tarnwick::space::engines
