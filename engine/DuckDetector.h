#pragma once

#include <cmath>

namespace tarnwick::space::solvane
{

// Follows the player's input level so the wet signal can step aside while the
// player plays: a peak follower that falls 3 dB a second sets a threshold 15 dB
// under the peak, and an envelope (5 ms attack, 80 ms hold, 400 ms release)
// measured against that threshold gives the cut.
class DuckDetector
{
public:
    static constexpr float kFloor = 0.001f;          // lowest threshold
    static constexpr float kUnderPeak = 0.17782794f; // -15 dB
    static constexpr float kDeepestCutDb = -24.0f;   // at full amount
    static constexpr float kSmallestNormal = 1.1754944e-38f;

    // Derives the coefficients and the hold length for the sample rate and clears the state.
    void prepare (double sampleRate);

    // Back to silence: envelope and peak 0, threshold at the floor, no hold.
    void reset();

    // One sample of the input's peak magnitude (max of |left|, |right|). Written
    // with selects rather than branches: the comparisons follow the signal and
    // would be guessed wrong half the time.
    void detect (float p)
    {
        peak = p > peak ? p : peak * peakFall;
        threshold = maxOf (kFloor, peak * kUnderPeak);

        // Rising: attack and restart the hold. Falling: stay while the hold runs
        // (a step of 0 leaves the envelope exactly where it is), then release.
        const bool rising = p > envelope;
        const float coeff = rising ? attack : (hold > 0 ? 0.0f : release);
        envelope += (p - envelope) * coeff;
        hold = rising ? holdLength : (hold > 0 ? hold - 1 : 0);

        const float ceiling = 10.0f * threshold;
        envelope = envelope > ceiling ? ceiling : envelope;
        envelope = std::fabs (envelope) < kSmallestNormal ? 0.0f : envelope;
        peak = std::fabs (peak) < kSmallestNormal ? 0.0f : peak;
    }

    struct Cut
    {
        float db = 0.0f;   // <= 0
        float gain = 1.0f; // 10^(db / 20)
    };

    // The cut for a duck amount of 0..1 at the present envelope: none at or
    // under the threshold, down to -24 dB x amount once 20 dB over it.
    Cut cut (float amount) const { return cutAt (envelope, threshold, amount); }

    class Run;

    float envelopeLevel() const { return envelope; }
    float peakLevel() const { return peak; }
    float thresholdLevel() const { return threshold; }

    static constexpr float kFullOver = 10.0f; // 20 dB over the threshold
    static constexpr float kLog10Of2 = 0.30102999566398120f;
    static constexpr float kLog2Of10Over20 = 0.16609640474436813f;

private:
    static float maxOf (float a, float b) { return a > b ? a : b; }
    static Cut cutAt (float envelope, float threshold, float amount);

    float envelope = 0.0f;
    float peak = 0.0f;
    float threshold = kFloor;
    float peakFall = 1.0f;
    float attack = 1.0f;
    float release = 1.0f;
    int hold = 0;
    int holdLength = 0;
};

inline DuckDetector::Cut DuckDetector::cutAt (float envelope, float threshold, float amount)
{
    // The level over the threshold in decades (20 dB), clamped to 0..1. The
    // logarithm is taken only between the two clamps, and the power only when
    // there is a cut.
    const float ratio = (envelope + 1e-9f) / threshold;
    Cut c;
    if (ratio <= 1.0f)
    {
        c.db = 0.0f * (amount * kDeepestCutDb);
        return c;
    }
    float over = 1.0f;
    if (ratio < kFullOver)
    {
        // log10 through log2 (and below the power of ten through exp2): the maths
        // library computes those several times faster, equal to float precision.
        const float decades = std::log2 (ratio) * kLog10Of2;
        over = decades < 1.0f ? decades : 1.0f;
    }
    c.db = over * (amount * kDeepestCutDb);
    c.gain = std::exp2 (c.db * kLog2Of10Over20); // 10^(db / 20)
    return c;
}

// The detector over a run of samples: its state in the first lane of vectors that stay in
// registers, and each step of detect done with lane selects, where the scalar form's
// comparisons become branches that follow the signal. The same operations on the same values,
// so the same bits; `store` puts the state back.
class DuckDetector::Run
{
public:
    explicit Run (const DuckDetector& d)
        : envelope { d.envelope },
          peak { d.peak },
          threshold { d.threshold },
          hold { static_cast<float> (d.hold) },
          peakFall { d.peakFall },
          attack { d.attack },
          release { d.release },
          holdLength { static_cast<float> (d.holdLength) }
    {
    }

    // One sample: the peak magnitude of left[0] and right[0].
    void detect (const float* left, const float* right)
    {
        const Lane l = magnitude (Lane { *left }), r = magnitude (Lane { *right });
        const Lane p = l < r ? r : l;
        peak = p > peak ? p : peak * peakFall;
        const Lane under = peak * Lane { kUnderPeak };
        threshold = Lane { kFloor } > under ? Lane { kFloor } : under;

        // Both moves, the attack's and the hold's or release's, ahead of the choice between
        // them: the choice then waits on the comparison only once.
        const Lane zero {};
        const auto rising = p > envelope;
        const auto holding = hold > zero;
        const Lane toward = p - envelope;
        const Lane attacked = envelope + toward * attack;
        const Lane released = envelope + toward * (holding ? zero : release);
        const Lane moved = rising ? attacked : released;
        hold = rising ? holdLength : (holding ? hold - Lane { 1.0f } : zero);

        // The envelope never falls below 0 (each step moves it towards p >= 0 by at most the
        // distance), and the ceiling is at least 0.01: a value under the smallest normal
        // before the ceiling is one after it, so both tests can run side by side.
        const Lane ceiling = Lane { 10.0f } * threshold;
        const auto tiny = moved < Lane { kSmallestNormal };
        const Lane capped = moved > ceiling ? ceiling : moved;
        envelope = tiny ? zero : capped;
        peak = magnitude (peak) < Lane { kSmallestNormal } ? zero : peak;
    }

    // The envelope and threshold after the last detect, and the cut they give:
    // cutOf (envelopeNow(), thresholdNow(), amount).
    float envelopeNow() const { return envelope[0]; }
    float thresholdNow() const { return threshold[0]; }
    static Cut cutOf (float envelope, float threshold, float amount) { return cutAt (envelope, threshold, amount); }

    // The cuts of n samples from their levels, each as cutOf gives it, in vector lanes
    // (DuckCuts.cpp): gains[i] the gain (1 where the amount is 0), and deepestDb lowered to
    // the deepest db of the samples with an amount.
    static void cuts (const float* envelopes,
                      const float* thresholds,
                      const float* amounts,
                      float* gains,
                      int n,
                      float& deepestDb);

    void store (DuckDetector& d) const
    {
        d.envelope = envelope[0];
        d.peak = peak[0];
        d.threshold = threshold[0];
        d.hold = static_cast<int> (hold[0]);
    }

private:
    typedef float Lane __attribute__ ((vector_size (16)));
    typedef int Bits __attribute__ ((vector_size (16)));

    static Lane magnitude (Lane v) { return (Lane) ((Bits) v & Bits { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff }); }

    Lane envelope, peak, threshold, hold; // hold: whole samples, exact in a float
    const Lane peakFall, attack, release, holdLength;
};

} // namespace tarnwick::space::solvane
