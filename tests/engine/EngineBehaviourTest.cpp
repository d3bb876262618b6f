#include "engine/DspConstants.h"
#include "engine/SolvaneEngine.h"
#include "tests/support/EngineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace solvane::tests
{
using namespace tarnwick::space::engines;

namespace
{

constexpr double kRate = 48000.0;
using Settings = EngineSetting;

Settings quietHall (double amount, int interval, double decay)
{
    Settings s;
    s.knobs.predelay = 0.0;
    s.knobs.lowcut = 100.0;
    s.knobs.tone = 8890.0;
    s.own.amount = amount;
    s.own.interval = interval;
    s.decay = decay;
    return s;
}

struct Output
{
    std::vector<float> left, right;
};

// Runs a freshly prepared engine over the input in calls of `block` samples.
Output render (const Settings& s, const std::vector<float>& inL, const std::vector<float>& inR, int block = 256)
{
    Solvane engine;
    engine.prepare (kRate);
    engine.setKnobs (s.knobs, s.decay, s.own, true);
    const int n = static_cast<int> (inL.size());
    Output out { std::vector<float> (n), std::vector<float> (n) };
    for (int done = 0; done < n; done += block)
    {
        const int len = std::min (block, n - done);
        engine.run (inL.data() + done, inR.data() + done, out.left.data() + done, out.right.data() + done, len);
    }
    return out;
}

std::vector<float> noise (int n, uint32_t seed, float level)
{
    std::vector<float> v (n);
    for (float& x : v)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        x = level * (static_cast<float> (seed) / 2147483648.0f - 1.0f);
    }
    return v;
}

// A 220 Hz tone of `seconds` under a Hann envelope, then silence up to `total` seconds.
std::vector<float> toneBurst (double hz, double seconds, double total)
{
    std::vector<float> v (static_cast<size_t> (total * kRate), 0.0f);
    const int len = static_cast<int> (seconds * kRate);
    for (int i = 0; i < len; ++i)
        v[i] = static_cast<float> (0.5 * std::sin (2.0 * kPi * hz * i / kRate)
                                   * (0.5 - 0.5 * std::cos (2.0 * kPi * i / len)));
    return v;
}

// Energy of the mid signal near one frequency in a Hann-windowed stretch (Goertzel).
double energyAt (const Output& out, double hz, int start, int length)
{
    const double w = 2.0 * kPi * hz / kRate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * kPi * i / length);
        const double x = 0.5 * (out.left[start + i] + out.right[start + i]) * window;
        const double s = x + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

struct Spectrum
{
    double total = 0.0;    // energy over the tail
    double meanTime = 0.0; // energy-weighted time of the tail (s)
};

// The tail from `from` seconds on, in 100 ms windows.
Spectrum tailAt (const Output& out, double hz, double from)
{
    const int window = static_cast<int> (0.1 * kRate);
    Spectrum s;
    double weighted = 0.0;
    for (int start = static_cast<int> (from * kRate); start + window <= static_cast<int> (out.left.size());
         start += window)
    {
        const double e = energyAt (out, hz, start, window);
        s.total += e;
        weighted += e * (start + window / 2) / kRate;
    }
    s.meanTime = s.total > 0.0 ? weighted / s.total : 0.0;
    return s;
}

double db (double ratio)
{
    return 10.0 * std::log10 (std::max (ratio, 1e-30));
}

// RT60 from the Schroeder decay curve of the mid signal, fitted between -5 and -25 dB.
double rt60 (const Output& out, int start)
{
    const int n = static_cast<int> (out.left.size()) - start;
    std::vector<double> edc (n + 1, 0.0);
    for (int i = n - 1; i >= 0; --i)
    {
        const double m = 0.5 * (out.left[start + i] + out.right[start + i]);
        edc[i] = edc[i + 1] + m * m;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int i = 0; i < n; i += 48)
    {
        const double level = db (edc[i] / edc[0]);
        if (level > -5.0 || level < -25.0)
            continue;
        const double t = i / kRate;
        sx += t;
        sy += level;
        sxx += t * t;
        sxy += t * level;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    return -60.0 / slope;
}

} // namespace

// Every trip through the loop raises (or lowers) the cloud by the interval: the tail of a
// 220 Hz burst gains energy at the shifted partials, each later than the one before.
TEST (EngineBehaviour, TheCloudMovesByTheIntervalPassAfterPass)
{
    const std::vector<float> burst = toneBurst (220.0, 0.3, 4.0);
    const Output dry = render (quietHall (0.0, 12, 2.0), burst, burst);
    const Output up = render (quietHall (0.9, 12, 2.0), burst, burst);
    const Output down = render (quietHall (0.9, -12, 2.0), burst, burst);

    const double from = 0.35;
    const Spectrum dry220 = tailAt (dry, 220.0, from), dry440 = tailAt (dry, 440.0, from),
                   dry880 = tailAt (dry, 880.0, from), dry110 = tailAt (dry, 110.0, from);
    const Spectrum up220 = tailAt (up, 220.0, from), up440 = tailAt (up, 440.0, from),
                   up880 = tailAt (up, 880.0, from);
    const Spectrum down110 = tailAt (down, 110.0, from), down440 = tailAt (down, 440.0, from);

    // Without feedback the hall adds no partials.
    EXPECT_LT (db (dry440.total / dry220.total), -40.0);
    EXPECT_LT (db (dry880.total / dry220.total), -40.0);

    // Upwards: the octave and the next octave, each arriving later.
    EXPECT_GT (db (up440.total / dry440.total), 30.0);
    EXPECT_GT (db (up880.total / dry880.total), 30.0);
    EXPECT_GT (db (up440.total / up220.total), -20.0);
    EXPECT_GT (db (up880.total / up220.total), -30.0);
    EXPECT_LT (up220.meanTime, up440.meanTime);
    EXPECT_LT (up440.meanTime, up880.meanTime);

    // Downwards: the octave below, later than the tone, and no octave above.
    EXPECT_GT (db (down110.total / dry110.total), 20.0);
    EXPECT_LT (tailAt (down, 220.0, from).meanTime, down110.meanTime);
    EXPECT_LT (db (down440.total / up440.total), -20.0);
}

// With no feedback the tail's decay time follows the decay setting.
TEST (EngineBehaviour, WithoutFeedbackTheTailFollowsTheDecay)
{
    for (double decay : { 1.0, 2.0, 4.0 })
    {
        const int burst = static_cast<int> (0.5 * kRate);
        const int n = burst + static_cast<int> ((1.5 * decay + 1.0) * kRate);
        std::vector<float> inL = noise (n, 17, 0.5f), inR = noise (n, 91, 0.5f);
        std::fill (inL.begin() + burst, inL.end(), 0.0f);
        std::fill (inR.begin() + burst, inR.end(), 0.0f);
        const Output out = render (quietHall (0.0, 12, decay), inL, inR);
        const double measured = rt60 (out, burst);
        EXPECT_GT (measured, 0.75 * decay) << decay << " s";
        EXPECT_LT (measured, 1.3 * decay) << decay << " s";
    }
}

TEST (EngineBehaviour, TwoResetsGiveTheSameOutput)
{
    Settings s = quietHall (0.8, 7, 3.0);
    s.knobs.mod = 2.0;
    s.knobs.predelay = 20.0;
    s.own.voiceB = -5;
    s.own.bloom = 80.0;
    const int n = 60000;
    const std::vector<float> inL = noise (n, 5, 0.4f), inR = noise (n, 6, 0.4f);

    Solvane engine;
    engine.prepare (kRate);
    engine.setKnobs (s.knobs, s.decay, s.own, true);
    Output first { std::vector<float> (n), std::vector<float> (n) }, second = first;
    for (Output* out : { &first, &second })
    {
        engine.reset();
        for (int done = 0; done < n; done += 100)
            engine.run (inL.data() + done, inR.data() + done, out->left.data() + done, out->right.data() + done,
                        std::min (100, n - done));
    }
    EXPECT_EQ (first.left, second.left);
    EXPECT_EQ (first.right, second.right);
}

// Full feedback with the shortest decay for 30 s of loud noise: the loop is held in bounds.
TEST (EngineBehaviour, FullFeedbackStaysBounded)
{
    for (int interval : { 12, -12, 24 })
    {
        const int n = static_cast<int> (30 * kRate);
        const std::vector<float> inL = noise (n, 3, 1.0f), inR = noise (n, 4, 1.0f);
        const Output out = render (quietHall (1.0, interval, 0.25), inL, inR, 512);
        float peak = 0.0f;
        bool finite = true;
        for (int i = 0; i < n; ++i)
        {
            finite = finite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
            peak = std::max ({ peak, std::fabs (out.left[i]), std::fabs (out.right[i]) });
        }
        EXPECT_TRUE (finite) << interval;
        EXPECT_LT (peak, 10.0f) << interval;
    }
}

// Non-finite input counts as 0 and loud input is limited to +-8, so the output is that of
// the sanitised input, and always finite.
TEST (EngineBehaviour, AnyInputGivesFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value, sanitised;
    };
    const std::vector<Case> cases = {
        { nan, 0.0f },
        { -nan, 0.0f },
        { inf, 0.0f },
        { -inf, 0.0f },
        { 1e30f, 8.0f },
        { -3e38f, -8.0f },
        { 9.0f, 8.0f },
        { 1e-40f, 1e-40f },
    };
    Settings s = quietHall (1.0, 12, 0.25);
    s.own.voiceB = 12;
    const int n = 24000;
    for (const Case& c : cases)
    {
        std::vector<float> raw = noise (n, 8, 0.3f), clean = raw;
        for (int i = 0; i < n; i += 97)
        {
            raw[i] = c.value;
            clean[i] = c.sanitised;
        }
        const Output a = render (s, raw, raw);
        const Output b = render (s, clean, clean);
        EXPECT_EQ (a.left, b.left) << c.value;
        EXPECT_EQ (a.right, b.right) << c.value;
        EXPECT_TRUE (std::all_of (a.left.begin(), a.left.end(), [] (float x)
                                  { return std::isfinite (x); }));
    }
}

} // namespace solvane::tests
