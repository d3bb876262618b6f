// Exact output of the feedback engine for a table of settings, sample rates and call
// sizes, as a hash of the output bits and the level readings. Speed work on the engine
// must keep every hash; a deliberate change of results re-records them in a commit of
// its own that says why.
#include "engine/SolvaneEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace tarnwick::space::engines;

namespace {

struct Settings
{
    Knobs knobs;
    double decay = 4.0;
    SolvaneKnobs own;
};

// The product's defaults as the chain hands them to the engine.
Settings defaults()
{
    Settings s;
    s.knobs.predelay = 0.0;
    s.knobs.lowcut = 200.0;
    s.knobs.tone = 8890.0;
    s.knobs.density = 1.0;
    s.knobs.mod = 1.0;
    s.own.amount = 0.6;
    s.own.interval = 12;
    return s;
}

Settings worstCase()
{
    Settings s = defaults();
    s.own.interval = 24;
    s.own.voiceB = 19;
    s.knobs.mod = 2.0;
    s.knobs.density = 1.25;
    s.own.bloom = 300.0;
    return s;
}

// Settings changed while the engine runs, at a given sample (on the next call boundary).
struct Change
{
    double atSeconds;
    std::function<void(Settings&)> apply;
    bool reset = false;
};

struct Case
{
    const char* name;
    double rate;
    std::vector<int> calls; // call sizes, cycled
    Settings settings;
    std::vector<Change> changes;
    bool hostile = false; // NaN, inf and huge samples in the input
    uint64_t hash;
};

class Fnv
{
public:
    void add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 0; b < 4; ++b)
            h = (h ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211ull;
    }
    uint64_t value() const { return h; }

private:
    uint64_t h = 14695981039346656037ull;
};

// 1.6 s: 0.4 s of noise (some of it one-sided), then the tail.
uint64_t render(const Case& c)
{
    const int n = static_cast<int>(1.6 * c.rate);
    const int burst = static_cast<int>(0.4 * c.rate);
    std::vector<float> inL(n, 0.0f), inR(n, 0.0f);
    uint32_t state = 0x2545f491u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 4294967296.0f - 0.5f;
    };
    for (int i = 0; i < burst; ++i)
    {
        inL[i] = 0.6f * next();
        inR[i] = i < burst / 2 ? 0.6f * next() : 0.0f;
    }
    if (c.hostile)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -50.0f, 1e-40f};
        for (int k = 0; k < 6; ++k)
        {
            inL[1000 + 977 * k] = odd[k];
            inR[3000 + 613 * k] = odd[5 - k];
        }
    }

    Solvane engine;
    engine.prepare(c.rate);
    Settings s = c.settings;
    engine.snap = true;
    engine.setKnobs(s.knobs, s.decay, s.own);

    Fnv h;
    std::vector<float> outL(n), outR(n);
    size_t nextChange = 0;
    int done = 0;
    for (size_t call = 0; done < n; ++call)
    {
        while (nextChange < c.changes.size() && done >= static_cast<int>(c.changes[nextChange].atSeconds * c.rate))
        {
            const Change& ch = c.changes[nextChange++];
            if (ch.apply)
            {
                ch.apply(s);
                engine.setKnobs(s.knobs, s.decay, s.own);
            }
            if (ch.reset)
                engine.reset();
        }
        const int len = std::min(c.calls[call % c.calls.size()], n - done);
        engine.run(inL.data() + done, inR.data() + done, outL.data() + done, outR.data() + done, len);
        h.add(engine.inputRms);
        h.add(engine.feedbackRms);
        h.add(engine.voiceBRms);
        done += len;
    }
    for (int i = 0; i < n; ++i)
    {
        h.add(outL[i]);
        h.add(outR[i]);
    }
    return h.value();
}

Settings with(Settings s, const std::function<void(Settings&)>& f)
{
    f(s);
    return s;
}

// Glides and crossfades: bass ratio, low-cut slope, pre-delay and bloom taps, feedback
// amount, decay, a rising and a falling filter corner, voice B on and off.
std::vector<Change> movingKnobs()
{
    return {
        {0.20, [](Settings& s) { s.knobs.bassRatio = 2.0; s.knobs.lowcutSlope = 24; }},
        {0.35, [](Settings& s) { s.knobs.predelay = 40.0; s.own.bloom = 120.0; s.own.amount = 0.9; }},
        {0.50, [](Settings& s) { s.own.interval = -7; s.own.voiceB = 5; s.decay = 7.5; s.knobs.tone = 4000.0; }},
        {0.70, [](Settings& s) { s.knobs.bassRatio = 0.6; s.knobs.lowcutSlope = 6; s.knobs.mod = 0.3; }},
        {0.90, [](Settings& s) { s.own.interval = 7; s.own.voiceB = 0; s.own.amount = 0.0; s.knobs.density = 0.4; }},
        {1.10, [](Settings& s) { s.own.amount = 0.5; s.knobs.lowcut = 80.0; s.own.voiceBLevel = -70.0;
                                 s.own.voiceB = -12; }},
    };
}

std::vector<Case> cases()
{
    const std::vector<int> mixed = {1, 64, 100, 512, 7, 333};
    return {
        {"defaults 48k calls 512", 48000.0, {512}, defaults(), {}, false, 0x4a21193d60c3dac5ull},
        {"defaults 48k calls 64", 48000.0, {64}, defaults(), {}, false, 0x3900a7154b6c6a57ull},
        {"defaults 48k calls 1", 48000.0, {1}, defaults(), {}, false, 0xb768a795cb6eaf17ull},
        {"defaults 48k calls 100", 48000.0, {100}, defaults(), {}, false, 0x435befa3c6c52831ull},
        {"defaults 44.1k calls 512", 44100.0, {512}, defaults(), {}, false, 0x869178148f2e5365ull},
        {"defaults 96k calls 64", 96000.0, {64}, defaults(), {}, false, 0xc5a8f9a844995a62ull},
        {"worst 48k calls 512", 48000.0, {512}, worstCase(), {}, false, 0x324a72cf0ba707fbull},
        {"worst 48k calls 100", 48000.0, {100}, worstCase(), {}, false, 0x31a25402446d266bull},
        {"worst 44.1k calls mixed", 44100.0, mixed, worstCase(), {}, false, 0x1c39703dfd9beaefull},
        {"worst 96k calls 512", 96000.0, {512}, worstCase(), {}, false, 0x41c38845bb42598bull},
        {"shelved bass, 6 dB cut, 48k", 48000.0, {256},
         with(defaults(), [](Settings& s) { s.knobs.bassRatio = 0.5; s.knobs.lowcutSlope = 6; s.own.interval = -12; }),
         {}, false, 0xa20db78d16790494ull},
        {"moving knobs 48k calls mixed", 48000.0, mixed, defaults(), movingKnobs(), false, 0x23580b3dafee782eull},
        {"moving knobs 44.1k calls 1", 44100.0, {1}, worstCase(), movingKnobs(), false, 0x63ae18cacde3f937ull},
        {"moving knobs 96k calls 100", 96000.0, {100}, defaults(), movingKnobs(), false, 0xef3dcfc5baf6f38eull},
        {"hostile input and a reset", 48000.0, {100}, worstCase(), {{0.8, nullptr, true}}, true,
         0xcbd9dada94850113ull},
    };
}

TEST(EngineGolden, OutputBitsUnchanged)
{
    for (const Case& c : cases())
    {
        const uint64_t h = render(c);
        EXPECT_EQ(h, c.hash) << c.name << ": 0x" << std::hex << h << "ull";
    }
}

} // namespace
