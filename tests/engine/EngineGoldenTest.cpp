// Exact output of the feedback engine and of the whole chain for a table of settings,
// sample rates and call sizes, as a hash of the output bits and the level readings.
// Speed work must keep every hash; a deliberate change of results re-records them in
// a commit of its own that says why. A changed hash is traced to the first differing
// sample against the values a passing run of the same build kept.
#include "GoldenRecording.h"
#include "engine/Chain.h"
#include "engine/SolvaneEngine.h"
#include "tests/support/EngineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace solvane::tests
{
using namespace tarnwick::space::engines;

namespace
{

using Settings = EngineSetting;
const auto defaults = engineDefaults;
const auto worstCase = engineWorstCase;

// Settings changed while the engine runs, at a given sample (on the next call boundary).
struct Change
{
    // Converted to a sample number by truncation and applied before the first call that starts
    // there or later. At 48 kHz, 0.20 s is sample 9600; with the mixed call sizes the next call
    // starts at 9830, and the change waits until then.
    double atSeconds;
    std::function<void (Settings&)> apply;
    // Applied after the settings of the same change, so an entry may do either or both.
    bool reset = false;
};

struct Case
{
    const char* name;
    double rate;
    // Must not be empty: the call number is taken modulo its size.
    std::vector<int> calls; // call sizes, cycled
    Settings settings;
    std::vector<Change> changes;
    bool hostile = false; // NaN, inf and huge samples in the input
    // Comes after two members that rows might otherwise leave out, so each row spells out its
    // changes and the hostile flag to reach it.
    uint64_t hash;
};

// Noise in -0.5..0.5 from a 32-bit xorshift.
struct Noise
{
    // Must not start at 0, because the shifts and xors map 0 to itself and the output would stay
    // at -0.5.
    uint32_t state;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // States close to 2^32 round up to it as floats, so 0.5 itself can occur.
        return static_cast<float> (state) / 4294967296.0f - 0.5f;
    }
};

// 1.6 s: 0.4 s of noise (some of it one-sided), then the tail.
GoldenRecording render (const Case& c)
{
    const int n = static_cast<int> (1.6 * c.rate);
    const int burst = static_cast<int> (0.4 * c.rate);
    std::vector<float> inL (n, 0.0f), inR (n, 0.0f);
    Noise noise { 0x2545f491u };
    for (int i = 0; i < burst; ++i)
    {
        // The first half of the burst draws two numbers per sample and the second half one, as the
        // right channel then stays silent. Changing the order or number of draws changes the
        // input, and with it the recorded hashes.
        inL[i] = 0.6f * noise.next();
        inR[i] = i < burst / 2 ? 0.6f * noise.next() : 0.0f;
    }
    if (c.hostile)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float odd[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -50.0f, 1e-40f };
        for (int k = 0; k < 6; ++k)
        {
            // The odd values replace noise at left samples 1000 to 5885 and, in reverse order,
            // right samples 3000 to 6065. Both ranges lie well inside the burst of 19200 samples
            // at 48 kHz, so the tail after them is hashed too.
            inL[1000 + 977 * k] = odd[k];
            inR[3000 + 613 * k] = odd[5 - k];
        }
    }

    Solvane engine;
    engine.prepare (c.rate);
    // A working copy that the changes edit one after another: what one change sets stays in force
    // until a later one overwrites it.
    Settings s = c.settings;
    engine.setKnobs (s.knobs, s.decay, s.own, true);

    GoldenRecording h;
    // One name for each level added per call, in the same order as the add calls in the loop, so
    // that a difference is reported under the right name.
    h.readingNames = { "input level", "feedback level", "voice B level" };
    std::vector<float> outL (n), outR (n);
    size_t nextChange = 0;
    int done = 0;
    for (size_t call = 0; done < n; ++call)
    {
        // A loop, since several changes can fall due within one long call. Only the next entry is
        // looked at, so the list must be in ascending time.
        while (nextChange < c.changes.size() && done >= static_cast<int> (c.changes[nextChange].atSeconds * c.rate))
        {
            const Change& ch = c.changes[nextChange++];
            // An entry that only resets has an empty function here, and calling that would throw.
            if (ch.apply)
            {
                ch.apply (s);
                engine.setKnobs (s.knobs, s.decay, s.own);
            }
            if (ch.reset)
                engine.reset();
        }
        // The last call is cut to what remains, or it would run past the buffers. At 48 kHz the
        // mixed sizes add up to 1017 per round: after 75 rounds and the calls of 1, 64 and 100,
        // 360 of the 76800 samples are left for the call of 512.
        const int len = std::min (c.calls[call % c.calls.size()], n - done);
        h.startCall (done);
        engine.run (inL.data() + done, inR.data() + done, outL.data() + done, outR.data() + done, len);
        // Levels are added once per call, so shorter calls put more values into the hash. Rows
        // that differ only in call size therefore have hashes of their own, even where the samples
        // agree.
        h.add (engine.levels().inputRms);
        h.add (engine.levels().feedbackRms);
        h.add (engine.levels().voiceBRms);
        done += len;
    }
    // Samples follow after all the readings, left and right in turn, which is the layout the
    // tracing test at the end spells out.
    for (int i = 0; i < n; ++i)
    {
        h.add (outL[i]);
        h.add (outR[i]);
    }
    return h;
}

// Takes the settings by value, so a table row can vary the defaults inside one expression.
Settings with (Settings s, const std::function<void (Settings&)>& f)
{
    f (s);
    return s;
}

// Glides and crossfades: bass ratio, low-cut slope, pre-delay and bloom taps, feedback
// amount, decay, a rising and a falling filter corner, voice B on and off.
std::vector<Change> movingKnobs()
{
    // The noise ends at 0.4 s, so the changes from 0.50 s on act on the tail alone. Amount shows
    // how they build up: 0.9 from 0.35 s, 0 from 0.90 s, 0.5 from 1.10 s.
    return {
        { 0.20, [] (Settings& s)
          { s.knobs.bassRatio = 2.0; s.knobs.lowcutSlope = 24; } },
        { 0.35, [] (Settings& s)
          { s.knobs.predelay = 40.0; s.own.bloom = 120.0; s.own.amount = 0.9; } },
        { 0.50, [] (Settings& s)
          { s.own.interval = -7; s.own.voiceB = 5; s.decay = 7.5; s.knobs.tone = 4000.0; } },
        { 0.70, [] (Settings& s)
          { s.knobs.bassRatio = 0.6; s.knobs.lowcutSlope = 6; s.knobs.mod = 0.3; } },
        { 0.90, [] (Settings& s)
          { s.own.interval = 7; s.own.voiceB = 0; s.own.amount = 0.0; s.knobs.density = 0.4; } },
        { 1.10, [] (Settings& s)
          { s.own.amount = 0.5; s.knobs.lowcut = 80.0; s.own.voiceBLevel = -70.0;
                                 s.own.voiceB = -12; } },
    };
}

std::vector<Case> cases()
{
    // One round is 1017 samples, an odd number, so the call boundaries keep shifting against any
    // power-of-two block.
    const std::vector<int> mixed = { 1, 64, 100, 512, 7, 333 };
    return {
        { "defaults 48k calls 512", 48000.0, { 512 }, defaults(), {}, false, 0x4a21193d60c3dac5ull },
        { "defaults 48k calls 64", 48000.0, { 64 }, defaults(), {}, false, 0x3900a7154b6c6a57ull },
        { "defaults 48k calls 1", 48000.0, { 1 }, defaults(), {}, false, 0xb768a795cb6eaf17ull },
        { "defaults 48k calls 100", 48000.0, { 100 }, defaults(), {}, false, 0x435befa3c6c52831ull },
        { "defaults 44.1k calls 512", 44100.0, { 512 }, defaults(), {}, false, 0x869178148f2e5365ull },
        { "defaults 96k calls 64", 96000.0, { 64 }, defaults(), {}, false, 0xc5a8f9a844995a62ull },
        { "worst 48k calls 512", 48000.0, { 512 }, worstCase(), {}, false, 0x324a72cf0ba707fbull },
        { "worst 48k calls 100", 48000.0, { 100 }, worstCase(), {}, false, 0x31a25402446d266bull },
        { "worst 44.1k calls mixed", 44100.0, mixed, worstCase(), {}, false, 0x1c39703dfd9beaefull },
        { "worst 96k calls 512", 96000.0, { 512 }, worstCase(), {}, false, 0x41c38845bb42598bull },
        { "shelved bass, 6 dB cut, 48k", 48000.0, { 256 }, with (defaults(), [] (Settings& s)
                                                                 { s.knobs.bassRatio = 0.5; s.knobs.lowcutSlope = 6; s.own.interval = -12; }),
          {},
          false,
          0xa20db78d16790494ull },
        { "moving knobs 48k calls mixed", 48000.0, mixed, defaults(), movingKnobs(), false, 0x23580b3dafee782eull },
        { "moving knobs 44.1k calls 1", 44100.0, { 1 }, worstCase(), movingKnobs(), false, 0x63ae18cacde3f937ull },
        { "moving knobs 96k calls 100", 96000.0, { 100 }, defaults(), movingKnobs(), false, 0xef3dcfc5baf6f38eull },
        { "hostile input and a reset", 48000.0, { 100 }, worstCase(), { { 0.8, nullptr, true } }, true, 0xcbd9dada94850113ull },
    };
}

TEST (EngineGolden, OutputBitsUnchanged)
{
    for (const Case& c : cases())
    {
        checkGolden (std::string ("engine ") + c.name, render (c), c.hash, c.rate);
    }
}

// The chain: its own parameter record, changes (freeze, duck, bypass) between calls.
using tarnwick::space::solvane::Chain;
using tarnwick::space::solvane::ChainParams;

struct ChainChange
{
    double atSeconds;
    // Must be set: unlike the engine's changes, these are called without a check for an empty
    // function.
    std::function<void (ChainParams&)> apply;
};

struct ChainCase
{
    const char* name;
    double rate;
    std::vector<int> calls;
    ChainParams params;
    std::vector<ChainChange> changes;
    uint64_t hash;
};

GoldenRecording renderChain (const ChainCase& c)
{
    const int n = static_cast<int> (1.6 * c.rate);
    const int burst = static_cast<int> (0.4 * c.rate);
    std::vector<float> left (n, 0.0f), right (n, 0.0f);
    Noise noise { 0x6b43a9b5u };
    for (int i = 0; i < n; ++i)
    {
        // The second burst lasts 0.1 s from the middle, samples 38401 to 43199 at 48 kHz. In the
        // moving cases it arrives while freeze is on and after duck is raised at 0.70 s, and it
        // ends just before the release at 0.90 s.
        const bool on = i < burst || (i > n / 2 && i < n / 2 + burst / 4);
        left[i] = on ? 0.5f * noise.next() : 0.0f;
        right[i] = on ? 0.5f * noise.next() : 0.0f;
    }

    Chain chain;
    // The chain is told its longest call before processing starts, so the whole list of sizes is
    // searched first.
    int largest = 1;
    for (int call : c.calls)
        largest = std::max (largest, call);
    chain.prepare (c.rate, largest);
    ChainParams p = c.params;
    GoldenRecording h;
    h.readingNames = { "input level", "wet level", "feedback level", "voice B level", "duck gain", "grain level", "frozen flag" };
    size_t nextChange = 0;
    int done = 0;
    for (size_t call = 0; done < n; ++call)
    {
        // Changes only edit p; they reach the chain because process is handed the parameters on
        // each call.
        while (nextChange < c.changes.size() && done >= static_cast<int> (c.changes[nextChange].atSeconds * c.rate))
            c.changes[nextChange++].apply (p);
        const int len = std::min (c.calls[call % c.calls.size()], n - done);
        h.startCall (done);
        // Works in place: the input buffers hold the output afterwards, and the loop at the end
        // records them.
        chain.process (p, left.data() + done, right.data() + done, len);
        const Chain::Readings& r = chain.readings();
        // This order, with the frozen flag last, must match readingNames.
        for (float v : { r.inputRms, r.wetRms, r.engineRmsA, r.engineRmsB, r.duckDb, r.grainRms })
            h.add (v);
        // The recording holds floats, so the flag is stored as 1 or 0.
        h.add (r.frozen ? 1.0f : 0.0f);
        done += len;
    }
    for (int i = 0; i < n; ++i)
    {
        h.add (left[i]);
        h.add (right[i]);
    }
    return h;
}

const auto chainWorst = chainWorstCase;

std::vector<ChainCase> chainCases()
{
    const std::vector<int> mixed = { 1, 64, 100, 512, 7, 333 };
    const std::vector<ChainChange> moving = {
        { 0.30, [] (ChainParams& p)
          { p.freeze = true; } },
        { 0.70, [] (ChainParams& p)
          { p.duck = 60.0f; p.mix = 80.0f; p.interval = -5; } },
        { 0.90, [] (ChainParams& p)
          { p.freeze = false; p.output = -6.0f; } },
        { 1.10, [] (ChainParams& p)
          { p.bypass = true; } },
        { 1.30, [] (ChainParams& p)
          { p.bypass = false; p.voiceB = 7; } },
    };
    return {
        { "chain defaults 48k calls 512", 48000.0, { 512 }, ChainParams {}, {}, 0x9d4205d3206eb17eull },
        { "chain defaults 48k calls 64", 48000.0, { 64 }, ChainParams {}, {}, 0x5738cbc44171dfacull },
        { "chain defaults 44.1k calls 100", 44100.0, { 100 }, ChainParams {}, {}, 0x6a6e318e6781cbb6ull },
        { "chain worst 48k calls 512", 48000.0, { 512 }, chainWorst(), {}, 0x6729882946b2cbdaull },
        { "chain worst 96k calls mixed", 96000.0, mixed, chainWorst(), {}, 0x841195fee9f9300cull },
        { "chain freeze, duck, bypass 48k calls mixed", 48000.0, mixed, ChainParams {}, moving, 0x14d408c3028b9ea3ull },
        { "chain freeze, duck, bypass 44.1k calls 1", 44100.0, { 1 }, chainWorst(), moving, 0x510300ed412bf933ull },
    };
}

TEST (ChainGolden, OutputBitsUnchanged)
{
    for (const ChainCase& c : chainCases())
    {
        checkGolden (c.name, renderChain (c), c.hash, c.rate);
    }
}

} // namespace

// The tracing itself: the first output sample and the first reading that differ.
TEST (GoldenRecording, NamesTheFirstDifferingSampleAndReading)
{
    GoldenRecording got;
    got.readingNames = { "input level" };
    // One name and two calls make two readings, at indices 0 and 1; samples start at index 2.
    // Index 7 is thus the sixth channel value, the right side of sample 2, and at a rate of 4 that
    // is 0.5 s.
    got.callStarts = { 0, 2 };
    got.values = { 0.5f, 0.25f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f }; // 2 readings, 4 stereo samples
    const struct
    {
        const char* what;
        // 99 lies beyond the ten values, so the reference stays equal and the report is empty.
        size_t changed; // value index changed in the reference, or none
        const char* says;
    } cases[] = {
        { "nothing differs", 99, "" },
        { "a right sample", 7, "first differing output sample 2 (0.5 s), right: 6, was 7" },
        { "a reading", 1, "first differing reading: the input level of call 1 (from sample 2): 0.25, was 1.25" },
    };
    for (const auto& c : cases)
    {
        std::vector<float> reference = got.values;
        // The change goes into the reference, so the message names the untouched value first: 6,
        // was 7.
        if (c.changed < reference.size())
            reference[c.changed] += 1.0f;
        EXPECT_EQ (firstDifference (reference, got, 4.0), c.says) << c.what;
    }
    // With different lengths the indices no longer correspond, so the counts are reported instead
    // of a position.
    EXPECT_EQ (firstDifference ({ 1.0f }, got, 4.0), "the case now hashes 10 values instead of 1");
}

} // namespace solvane::tests
