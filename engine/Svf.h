#pragma once

// The state-variable filter record shared by the engine and the hall: Simper's
// trapezoidal (topology-preserving) second-order section with float states for
// up to 16 channels held inline, so that it never allocates.
namespace tarnwick::space::engines
{

// Dampings of the Butterworth recipes.
inline constexpr double kButterworth2K = 1.4142271248762552;  // 1 / 0.7071
inline constexpr double kButterworth4K1 = 1.8477590655217213; // first section of a fourth-order pair
inline constexpr double kButterworth4K2 = 0.7653668441552379; // second section

struct Svf
{
    static constexpr int kMaxChannels = 16;

    double sampleRate = 44100.0;
    int channels = 2;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0; // integrator coefficients
    double m0 = 1.0, m1 = 0.0, m2 = 0.0; // mix of input, band-pass and low-pass (pass-through)
    float ic1[kMaxChannels] = {};
    float ic2[kMaxChannels] = {};

    // Sets the sample rate and the channels in use (clamped to 1..16) and clears the states.
    void prepare (double rate, int numChannels);

    // Coefficient recipes. Low- and high-pass corners are limited to 1 Hz .. 0.49 fs.
    void setLowPass (double corner, double k);
    void setHighPass (double corner, double k);
    // Low shelf of the given gain in dB below the corner (corner limited to 0.49 fs).
    void setLowShelf (double corner, double gainDb);

    // One sample of channel c, computed in double from the float states.
    double tick (double x, int c = 0)
    {
        const double s1 = ic1[c];
        const double s2 = ic2[c];
        const double t = x - s2;
        const double bp = a1 * s1 + a2 * t;
        const double lp = s2 + a2 * s1 + a3 * t;
        ic1[c] = static_cast<float> (2.0 * bp - s1);
        ic2[c] = static_cast<float> (2.0 * lp - s2);
        return m0 * x + m1 * bp + m2 * lp;
    }

    // One channel held in locals over a run of samples, so that its states stay in
    // registers: the arithmetic of tick; `store` puts the states back.
    struct Local
    {
        double a1, a2, a3, m0, m1, m2;
        float s1, s2;

        explicit Local (const Svf& f, int c = 0)
            : a1 (f.a1),
              a2 (f.a2),
              a3 (f.a3),
              m0 (f.m0),
              m1 (f.m1),
              m2 (f.m2),
              s1 (f.ic1[c]),
              s2 (f.ic2[c])
        {
        }

        double tick (double x)
        {
            const double d1 = s1;
            const double d2 = s2;
            const double t = x - d2;
            const double bp = a1 * d1 + a2 * t;
            const double lp = d2 + a2 * d1 + a3 * t;
            s1 = static_cast<float> (2.0 * bp - d1);
            s2 = static_cast<float> (2.0 * lp - d2);
            return m0 * x + m1 * bp + m2 * lp;
        }

        void store (Svf& f, int c = 0) const
        {
            f.ic1[c] = s1;
            f.ic2[c] = s2;
        }
    };

    // Zeroes the states of every channel.
    void clear();

    // Flush rule, on every channel in use: a non-finite state clears both states
    // of its channel; otherwise a state below 1e-15 in magnitude becomes 0.
    void flush();

private:
    void setIntegrators (double g, double k);
};

} // namespace tarnwick::space::engines
