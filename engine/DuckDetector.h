#pragma once

namespace tarnwick::space::solvane {

// Follows the player's input level so the wet signal can step aside while the
// player plays: a peak follower that falls 3 dB a second sets a threshold 15 dB
// under the peak, and an envelope (5 ms attack, 80 ms hold, 400 ms release)
// measured against that threshold gives the cut.
class DuckDetector
{
public:
    static constexpr float kFloor = 0.001f;                // lowest threshold
    static constexpr float kUnderPeak = 0.17782794f;       // -15 dB
    static constexpr float kDeepestCutDb = -24.0f;         // at full amount
    static constexpr float kSmallestNormal = 1.1754944e-38f;

    // Derives the coefficients and the hold length for the sample rate and clears the state.
    void prepare(double sampleRate);

    // Back to silence: envelope and peak 0, threshold at the floor, no hold.
    void reset();

    // One sample of the input's peak magnitude (max of |left|, |right|).
    void detect(float p)
    {
        if (p > peak)
            peak = p;
        else
            peak *= peakFall;
        threshold = maxOf(kFloor, peak * kUnderPeak);

        if (p > envelope)
        {
            envelope += (p - envelope) * attack;
            hold = holdLength;
        }
        else if (hold > 0)
            --hold;
        else
            envelope += (p - envelope) * release;

        const float ceiling = 10.0f * threshold;
        if (envelope > ceiling)
            envelope = ceiling;
        if (envelope < kSmallestNormal && envelope > -kSmallestNormal)
            envelope = 0.0f;
        if (peak < kSmallestNormal && peak > -kSmallestNormal)
            peak = 0.0f;
    }

    // The cut in dB for a duck amount of 0..1 at the present envelope: 0 at or
    // under the threshold, down to -24 dB x amount once 20 dB over it.
    float gainDb(float amount) const;

    float envelopeLevel() const { return envelope; }
    float peakLevel() const { return peak; }
    float thresholdLevel() const { return threshold; }

private:
    static float maxOf(float a, float b) { return a > b ? a : b; }

    float envelope = 0.0f;
    float peak = 0.0f;
    float threshold = kFloor;
    float peakFall = 1.0f;
    float attack = 1.0f;
    float release = 1.0f;
    int hold = 0;
    int holdLength = 0;
};

} // namespace tarnwick::space::solvane
