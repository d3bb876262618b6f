/*
 * Drives the pitch shifter in place on generated noise and sines, and judges it by its output
 * samples and by the internal state that snapshot() exposes. A shifter must be prepared before
 * process() accepts audio, and the helpers prepared() and runMono() take care of that and of the
 * block size. The tests cover derived sizes, argument checks, the pure delay at zero shift,
 * splicing and gliding, reset and bad input. The last one hashes the output and compares it with
 * recorded values, so it fails on a change of a single bit.
 */
#include "engine/PitchShifter.h"
#include "engine/DspConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace solvane::tests
{
using tarnwick::pitch::PitchShifter;
using tarnwick::space::engines::kPi;

namespace
{

// The same seed repeats the same signal within one build, and different seeds keep signals apart.
// The standard does not fix the exact floats this distribution yields, so the recorded hashes
// further down use lcg() instead.
std::vector<float> noise (int n, uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v (static_cast<size_t> (n));
    for (auto& x : v)
        x = dist (rng);
    return v;
}

std::vector<float> sine (int n, double freq, double rate)
{
    std::vector<float> v (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * kPi * freq * i / rate));
    return v;
}

// Runs a mono signal through the shifter in blocks of 64, as the engine does.
std::vector<float> runMono (PitchShifter& s, std::vector<float> x)
{
    // The last block may be short: 1200 samples make 18 blocks of 64 and one of 48. The vector is
    // taken by value, so the in-place processing leaves the caller's input intact for comparison.
    for (size_t at = 0; at < x.size(); at += 64)
    {
        float* p = x.data() + at;
        const int n = static_cast<int> (std::min<size_t> (64, x.size() - at));
        EXPECT_TRUE (s.process (&p, 1, n));
    }
    return x;
}

// Power of a signal at one frequency (Goertzel, Hann window).
double powerAt (const std::vector<float>& x, size_t from, double freq, double rate)
{
    // Only the part after from is measured, which lets a caller skip the start-up of the signal.
    // At least two samples must remain, or the window divides by zero.
    const size_t n = x.size() - from;
    const double w = 2.0 * std::cos (2.0 * kPi * freq / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * kPi * i / (n - 1));
        const double s0 = x[from + i] * hann + w * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude from the last two states, divided by n squared so that the length cancels.
    // A sine of amplitude 0.5 gives about (0.5 / 2 * 0.5)^2 = 0.0156, the second 0.5 being the
    // mean of the Hann window.
    return (s1 * s1 + s2 * s2 - w * s1 * s2) / (n * n);
}

PitchShifter prepared (double rate = 48000.0, int channels = 1)
{
    PitchShifter s;
    EXPECT_TRUE (s.prepare (rate, 64, channels));
    return s;
}

} // namespace

TEST (PitchShifter, SizesFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int window, span, decim, coarseLen, lead, fineStep, fineLen, glideLength, home, maxDelay, size;
    };
    // The rows are tied together: glideLength equals window, maxDelay is 2 * window + 4, and home
    // is half the window, rounded down, plus 4. At 44.1 kHz that gives 1102 + 4 = 1106, although
    // span rounds the same half up to 1103. The size is the first power of two above maxDelay,
    // such as 8192 for 4804.
    const std::vector<Case> cases = {
        { 48000.0, 2400, 1200, 6, 160, 192, 1, 96, 2400, 1204, 4804, 8192 },
        { 44100.0, 2205, 1103, 6, 147, 176, 1, 88, 2205, 1106, 4414, 8192 },
        { 96000.0, 4800, 2400, 12, 160, 384, 2, 96, 4800, 2404, 9604, 16384 },
        { 8000.0, 400, 200, 1, 160, 32, 1, 16, 400, 204, 804, 1024 },
    };
    for (const auto& c : cases)
    {
        const PitchShifter::Snapshot s = prepared (c.rate).snapshot();
        EXPECT_EQ (s.window, c.window) << c.rate;
        EXPECT_EQ (s.span, c.span) << c.rate;
        EXPECT_EQ (s.decim, c.decim) << c.rate;
        EXPECT_EQ (s.coarseLen, c.coarseLen) << c.rate;
        EXPECT_EQ (s.lead, c.lead) << c.rate;
        EXPECT_EQ (s.fineStep, c.fineStep) << c.rate;
        EXPECT_EQ (s.fineLen, c.fineLen) << c.rate;
        EXPECT_EQ (s.glideLength, c.glideLength) << c.rate;
        EXPECT_EQ (s.home, c.home) << c.rate;
        EXPECT_EQ (s.maxDelay, c.maxDelay) << c.rate;
        EXPECT_EQ (s.size, static_cast<uint32_t> (c.size)) << c.rate;
    }
}

TEST (PitchShifter, PrepareRejectsWhatItCannotRun)
{
    struct Case
    {
        double rate;
        int maxBlock, channels;
        bool ok;
    };
    // Rates of 8000 and 768000 are accepted, while 7999 and 800000 are refused. NaN compares false
    // with everything, so a range check has to be written in a way that still turns it away.
    const std::vector<Case> cases = {
        { 7999.0, 64, 1, false },
        { 800000.0, 64, 1, false },
        { std::nan (""), 64, 1, false },
        { 48000.0, 0, 1, false },
        { 48000.0, 64, 0, false },
        { 48000.0, 64, 3, false },
        { 8000.0, 64, 1, true },
        { 768000.0, 1, 2, true },
    };
    for (const auto& c : cases)
    {
        PitchShifter s;
        EXPECT_EQ (s.prepare (c.rate, c.maxBlock, c.channels), c.ok) << c.rate << " " << c.maxBlock << " " << c.channels;
        float x[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
        float* p = x;
        // A shifter whose prepare failed must refuse to process. The last row prepares for blocks
        // of 1 and two channels yet accepts 4 samples on one channel, so maxBlock is not a limit
        // on n.
        EXPECT_EQ (s.process (&p, 1, 4), c.ok);
        if (! c.ok)
        {
            EXPECT_EQ (x[3], 1.0f) << "samples left untouched";
        }
    }
}

TEST (PitchShifter, ProcessArgumentChecks)
{
    PitchShifter s = prepared (48000.0, 1);
    float x[8] = {};
    float* one[1] = { x };
    float* two[2] = { x, x };
    float* missing[1] = { nullptr };
    struct Case
    {
        const char* name;
        float* const* data;
        int channels, n;
        bool ok;
    };
    // Null pointers matter only when a channel would be read through them: with zero channels a
    // null data pointer is valid, and the call still succeeds.
    const std::vector<Case> cases = {
        { "negative n", one, 1, -1, false },
        { "negative channels", one, -1, 8, false },
        { "more channels than prepared", two, 2, 8, false },
        { "null data", nullptr, 1, 8, false },
        { "null channel", missing, 1, 8, false },
        { "zero samples", one, 1, 0, true },
        { "no channels, null data", nullptr, 0, 8, true },
        { "plain", one, 1, 8, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (s.process (c.data, c.channels, c.n), c.ok) << c.name;
}

TEST (PitchShifter, NoShiftDelaysByHomeExactly)
{
    for (int channels : { 1, 2 })
    {
        PitchShifter s = prepared (48000.0, channels);
        const int n = 8000;
        std::vector<float> in[2] = { noise (n, 1), noise (n, 2) };
        std::vector<float> out[2] = { in[0], in[1] };
        for (int at = 0; at < n; at += 64)
        {
            float* p[2] = { out[0].data() + at, out[1].data() + at };
            ASSERT_TRUE (s.process (p, channels, std::min (64, n - at)));
        }
        // With no shift the read point stays a whole 1204 samples behind, so no interpolation
        // touches the samples and exact equality can be asked for. The first 1204 outputs come
        // from the empty line and must be zero.
        const int home = s.snapshot().home;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out[c][i], i >= home ? in[c][i - home] : 0.0f) << "channel " << c << " sample " << i;
    }
}

TEST (PitchShifter, ReturnsHomeAfterAShift)
{
    PitchShifter s = prepared();
    s.setSemitones (7.0f);
    // Half a second at +7 moves the read delay away from home, so the return below has something
    // to undo.
    runMono (s, noise (24000, 3));
    s.setSemitones (0.0f);
    runMono (s, noise (12000, 4)); // glide (2400), any fade, then the fade home (1200)
    const PitchShifter::Snapshot v = s.snapshot();
    EXPECT_FALSE (v.fading);
    EXPECT_EQ (v.readDelay, v.home);
    const std::vector<float> in = noise (4000, 5);
    const std::vector<float> out = runMono (s, in);
    // Outputs before index home still come from the previous noise, so the comparison starts where
    // the new input first appears.
    for (size_t i = static_cast<size_t> (v.home); i < in.size(); ++i)
        ASSERT_EQ (out[i], in[i - static_cast<size_t> (v.home)]) << i;
}

TEST (PitchShifter, ShiftsASineByTheInterval)
{
    struct Case
    {
        float semitones;
        double in, out;
    };
    // The expected frequency is in * 2^(semitones / 12): 24 semitones on 220 Hz give 220 * 4 = 880
    // Hz.
    const std::vector<Case> cases = { { 12.0f, 440.0, 880.0 }, { -12.0f, 440.0, 220.0 }, { 7.0f, 330.0, 330.0 * std::pow (2.0, 7.0 / 12.0) }, { 24.0f, 220.0, 880.0 }, { 19.0f, 200.0, 200.0 * std::pow (2.0, 19.0 / 12.0) } };
    for (const auto& c : cases)
    {
        PitchShifter s = prepared();
        s.setSemitones (c.semitones);
        const std::vector<float> out = runMono (s, sine (48000, c.in, 48000.0));
        // The first 9600 samples, 0.2 s, are skipped so that the initial silence of the delay does
        // not count.
        const double shifted = powerAt (out, 9600, c.out, 48000.0);
        const double original = powerAt (out, 9600, c.in, 48000.0);
        const double sineLevel = 0.25 * 0.25 * 0.25; // (0.5 / 2)^2 with the window's coherent gain 1/2, rough
        EXPECT_GT (shifted, 0.3 * sineLevel) << c.semitones;
        // The unshifted pitch must be about 15 dB below the shifted one, which a shifter that
        // merely mixes the two would fail.
        EXPECT_GT (shifted, 30.0 * original) << c.semitones;
    }
}

TEST (PitchShifter, OctaveUpSplicesOnWholeSamplesAndFadesOverHalfAWindow)
{
    PitchShifter s = prepared();
    s.setSemitones (12.0f);
    std::vector<float> x = noise (48000, 6);
    int splices = 0;
    int searchStart = -1;
    bool wasFading = false;
    for (int i = 0; i < 48000; ++i)
    {
        // One sample per call lets the snapshots before and after show the state at each single
        // step.
        const PitchShifter::Snapshot before = s.snapshot();
        float* p = x.data() + i;
        ASSERT_TRUE (s.process (&p, 1, 1));
        const PitchShifter::Snapshot v = s.snapshot();
        // A search is timed from the sample on which searchState leaves 0 to the one on which it
        // reaches 4; -1 means none is being timed.
        if (before.searchState == 0 && v.searchState != 0)
            searchStart = i;
        if (searchStart >= 0 && v.searchState == 4)
        {
            EXPECT_LT (i - searchStart, v.lead) << "a search finishes within lead samples";
            searchStart = -1;
        }
        // A fade that begins right after another never shows fading as false in between, so
        // fadePos at 0 also counts as a new splice.
        if (v.fading && (! wasFading || v.fadePos == 0))
        {
            ++splices;
            EXPECT_EQ (v.readDelay, std::floor (v.readDelay));
            EXPECT_EQ (v.fadeLength, v.window / 2);
            // At ratio 2 the read point gains one sample on the write point per sample, so without
            // a splice the delay would be before.readDelay - 1. The rest is the jump, which must
            // lie between 2400 - 1200 = 1200 and 2400.
            const double jump = v.readDelay - (before.readDelay - 1.0);
            EXPECT_GE (jump, v.window - v.span);
            EXPECT_LE (jump, v.window);
        }
        wasFading = v.fading;
    }
    // The delay shrinks by 48000 samples over the run and a splice gives back at most 2400, so
    // about 20 splices are needed; 15 leaves room for the ends.
    EXPECT_GT (splices, 15);
}

TEST (PitchShifter, ResetGivesBitIdenticalRuns)
{
    for (float semitones : { 12.0f, -5.0f, 19.0f })
    {
        PitchShifter s = prepared();
        s.setSemitones (semitones);
        const std::vector<float> in = noise (30000, 7);
        // Other noise fills the lines and moves the state first, so anything a reset fails to
        // clear shows up in the first run. The second reset in a row must change nothing.
        runMono (s, noise (5000, 8));
        s.reset();
        s.reset();
        const std::vector<float> first = runMono (s, in);
        s.reset();
        const std::vector<float> second = runMono (s, in);
        // The target set before the reset has to survive it, and a fresh shifter given its target
        // before any audio must start on it just as a reset one does.
        PitchShifter fresh = prepared();
        fresh.setSemitones (semitones);
        const std::vector<float> third = runMono (fresh, in);
        // Comparing bytes also tells -0 from +0, which == would treat as equal.
        ASSERT_EQ (std::memcmp (first.data(), second.data(), first.size() * sizeof (float)), 0) << semitones;
        ASSERT_EQ (std::memcmp (first.data(), third.data(), first.size() * sizeof (float)), 0) << semitones;
    }
}

TEST (PitchShifter, NonFiniteAndHugeInputStaysFiniteAndBounded)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float max = std::numeric_limits<float>::max();
    for (float semitones : { 0.0f, 12.0f, -12.0f, 24.0f, 7.5f })
    {
        PitchShifter s = prepared();
        s.setSemitones (semitones);
        std::vector<float> x = noise (20000, 9);
        // Every seventh sample is replaced, in turn by NaN, an infinity and the largest float:
        // index 0 gives NaN, 7 gives -inf and 14 gives -max. The bit tests vary the signs further
        // on.
        for (size_t i = 0; i < x.size(); i += 7)
            x[i] = i % 3 == 0 ? nan : i % 3 == 1 ? (i & 8 ? inf : -inf)
                                                 : (i & 16 ? max : -max);
        const std::vector<float> out = runMono (s, x);
        for (float y : out)
        {
            ASSERT_TRUE (std::isfinite (y)) << semitones;
            ASSERT_LE (std::fabs (y), 1.001e30f) << semitones; // input is limited to 1e30
        }
    }
}

TEST (PitchShifter, SemitoneChangesGlideAndResetJumps)
{
    PitchShifter s = prepared();
    // Audio has to run before the target changes, since a shifter that has not run yet jumps to
    // its target instead of gliding.
    runMono (s, noise (640, 10));
    s.setSemitones (12.0f);
    EXPECT_EQ (s.snapshot().glideCount, s.snapshot().glideLength);
    runMono (s, noise (1200, 11));
    // The glide is linear in semitones: 1200 of 2400 samples are half of the way from 0 to 12.
    EXPECT_NEAR (s.snapshot().semitones, 6.0, 1e-9);
    runMono (s, noise (1200, 12));
    EXPECT_EQ (s.snapshot().semitones, 12.0);
    EXPECT_EQ (s.snapshot().ratio, 2.0);
    EXPECT_EQ (s.snapshot().glideCount, 0);

    s.setSemitones (-7.0f);
    s.reset();
    runMono (s, noise (64, 13));
    EXPECT_EQ (s.snapshot().semitones, -7.0);
    EXPECT_EQ (s.snapshot().glideCount, 0);

    // Non-finite targets are ignored.
    s.setSemitones (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (s.snapshot().targetSemitones, -7.0f);
}

TEST (PitchShifter, NoChannelsAdvancesTimeOnSilence)
{
    PitchShifter s = prepared (48000.0, 2);
    std::vector<float> a = noise (256, 14), b = noise (256, 15);
    float* p[2] = { a.data(), b.data() };
    ASSERT_TRUE (s.process (p, 2, 256));
    EXPECT_FALSE (s.snapshot().clean);
    ASSERT_TRUE (s.process (nullptr, 0, 100));
    // 256 samples of audio and 100 without channels give 356: time moves on even though no buffer
    // is passed.
    EXPECT_EQ (s.snapshot().writeCount, 356u);
    EXPECT_TRUE (s.snapshot().clean);
    // The lines were cleared: what comes back after home samples is silence.
    std::vector<float> z (2000, 0.0f);
    float* q = z.data();
    // The old noise was written at 0 to 255 and would return 1204 samples later, at outputs 848 to
    // 1103 of this run, so 2000 samples are enough to catch it.
    ASSERT_TRUE (s.process (&q, 1, 2000));
    for (float y : z)
        ASSERT_EQ (y, 0.0f);
}

namespace
{

// A generator whose floats are the same on every platform.
float lcg (uint32_t& s)
{
    // The unsigned product wraps modulo 2^32 by definition. The top 24 bits, less 2^23, fit a
    // float exactly, and dividing by 2^24 gives values from -0.5 to just under 0.5 without
    // rounding.
    s = s * 1664525u + 1013904223u;
    return static_cast<float> (static_cast<int32_t> (s >> 8) - (1 << 23)) / 16777216.0f;
}

// Hash of one second of shifted noise, the target changing after 400 blocks.
uint64_t outputHash (float semitones, float later, int channels)
{
    PitchShifter p;
    p.prepare (48000.0, 64, channels);
    p.setSemitones (semitones);
    uint32_t seed = 12345u;
    uint64_t h = 1469598103934665603ull;
    std::vector<float> a (64), b (64);
    for (int block = 0; block < 48000 / 64; ++block)
    {
        // The new target arrives at sample 400 * 64 = 25600 of 48000, in mid-stream, so the hash
        // covers the glide as well.
        if (block == 400)
            p.setSemitones (later);
        for (int i = 0; i < 64; ++i)
        {
            // Both channels draw from the generator even when only one is processed, so the left
            // input is the same for mono and stereo. Changing this order, the seed or the block
            // count invalidates the recorded hashes.
            a[static_cast<size_t> (i)] = lcg (seed);
            b[static_cast<size_t> (i)] = lcg (seed);
        }
        float* d[2] = { a.data(), b.data() };
        p.process (d, channels, 64);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 64; ++i)
            {
                uint32_t bits;
                std::memcpy (&bits, &d[c][i], sizeof bits);
                // Multiplying by an odd number modulo 2^64 can be undone, so a difference in one
                // sample is never lost in later steps.
                h = (h ^ bits) * 1099511628211ull;
            }
    }
    return h;
}

} // namespace

// Output recorded from a plain sample-by-sample build of the shifter (one
// candidate scored at a time): the faster paths, the vector width chosen at
// run time and the compiler settings must all leave every bit as it was.
TEST (PitchShifter, SameBitsAsThePlainShifter)
{
    struct Case
    {
        float semitones, later;
        int channels;
        uint64_t hash;
    };
    const std::vector<Case> cases = {
        { 12.0f, 12.0f, 1, 0x41e9a9ac5d8e414dull },
        { 19.0f, 19.0f, 1, 0xffc7cb94543db74cull },
        { -5.0f, -5.0f, 1, 0xe88b9e0fdf963504ull },
        { 24.0f, 7.0f, 1, 0x8fe207d904832675ull },
        { 7.0f, 0.0f, 1, 0xcaa1c509238c27a8ull },
        { 12.0f, -12.0f, 2, 0xa0905bceccc2ec4cull },
        { 0.0f, 5.0f, 2, 0x6bb7bbf562791ab6ull },
    };
    for (const auto& c : cases)
        EXPECT_EQ (outputHash (c.semitones, c.later, c.channels), c.hash)
            << c.semitones << " then " << c.later << ", " << c.channels << " channel(s)";
}

} // namespace solvane::tests
