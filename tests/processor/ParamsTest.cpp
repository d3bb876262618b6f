/*
 * Checks the parameter tables, and the conversions built on them, against literal values: layout,
 * skew, text in both directions, slot lookup, and the step from raw floats to a ChainParams
 * record. Tests that need live parameters go through the tree in the fixture's host; the rest call
 * the params functions directly. A slot number ties the tables together: the same index picks an
 * entry in kIds, in kSpecs, in the host's parameter list and in the raw array given to fromRaw. A
 * changed order therefore also has to reach the row lists and the literal indices in these tests.
 */
#include "processor/Params.h"
#include "tools/render/TreeOwner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace solvane::tests
{
namespace
{
using tarnwick::space::solvane::ChainParams;
namespace params = solvane::params;

class ParamsTest : public ::testing::Test
{
protected:
    // Stands before host because members are built in order and destroyed in reverse: JUCE is up
    // before the tree exists and goes down after it.
    juce::ScopedJuceInitialiser_GUI juce;
    solvane::render::TreeOwner host;

    // getParameter returns null for an ID that is not in the tree and the result is dereferenced
    // unchecked, so pass only IDs of the layout.
    juce::RangedAudioParameter& at (const char* id) { return *host.tree.getParameter (id); }

    // Takes the value in the parameter's own unit and normalises it, since setValueNotifyingHost
    // expects 0 to 1. For a choice the value is the index: 4 on the six intervals becomes 4/5 =
    // 0.8.
    void setRaw (const char* id, float value)
    {
        auto& p = at (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};

TEST_F (ParamsTest, LayoutMatchesTheTables)
{
    struct Row
    {
        const char* id;
        const char* name;
        const char* label;
    };
    // In slot order, because the loop below uses one index for these rows, the host's list and the
    // params tables.
    const Row rows[] = {
        { "amount", "Amount", "" },
        { "interval", "Interval", "" },
        { "decay", "Decay", "s" },
        { "tone", "Tone", "Hz" },
        { "mix", "Mix", "%" },
        { "output", "Output", "dB" },
        { "predelay", "Pre-delay", "ms" },
        { "bloom", "Bloom", "ms" },
        { "density", "Density", "%" },
        { "mod", "Mod", "%" },
        { "lowcut", "Low cut", "Hz" },
        { "voiceb", "Voice B", "" },
        { "voiceblevel", "B level", "dB" },
        { "duck", "Duck", "%" },
        { "freeze", "Freeze", "" },
    };
    const auto& all = host.getParameters();
    // An ASSERT, so that a wrong count ends the test before the loop indexes by slot.
    ASSERT_EQ (all.size(), params::kNumParams);
    for (int slot = 0; slot < params::kNumParams; ++slot)
    {
        SCOPED_TRACE (rows[slot].id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[slot]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), rows[slot].id);
        EXPECT_EQ (p->getParameterID(), juce::String (params::kIds[(size_t) slot]));
        EXPECT_EQ (p->getName (100), rows[slot].name);
        EXPECT_EQ (p->getLabel(), rows[slot].label);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (params::slotOf (rows[slot].id), slot);

        const auto& spec = params::kSpecs[(size_t) slot];
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, spec.minimum);
        EXPECT_FLOAT_EQ (range.end, spec.maximum);
        // The default makes a trip through 0 to 1 and back, so the allowance grows with the range:
        // for lowcut, which ends at 1000, it is about 0.001.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), spec.defaultValue, 1e-6f * std::abs (spec.maximum) + 1e-6f);
    }

    const juce::StringArray intervalNames { "+12", "+7", "+5", "+19", "+24", "-12" };
    const juce::StringArray voiceBNames { "Off", "-12", "+5", "+7", "+12", "+19" };
    // The order of the names matters, not just the set: the parameter's value is an index into
    // them. The reference cast throws if the parameter is not a choice, which also fails the test.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (at ("interval")).choices, intervalNames);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (at ("voiceb")).choices, voiceBNames);

    auto bypass = params::makeBypass();
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_FALSE (bypass->get());
    EXPECT_EQ (host.tree.getParameter ("bypass"), nullptr);
}

TEST_F (ParamsTest, SkewsPutTheStatedValuesAtMidTravel)
{
    struct Case
    {
        const char* id;
        float mid;
    };
    // The lowcut middle is the geometric mean of its ends, about 141.4 Hz, which is where a
    // logarithmic scale has its centre; a linear one would give 510.
    for (const auto& c : { Case { "decay", 3.0f }, Case { "tone", 6000.0f },
                           Case { "lowcut", std::sqrt (20.0f * 1000.0f) }, Case { "mix", 50.0f } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_NEAR (at (c.id).convertFrom0to1 (0.5f), c.mid, c.mid * 1e-4f);
    }
}

TEST (ParamsTexts, ValueToText)
{
    using Fn = juce::String (*) (float);
    // wholeText also takes a unit, so lambdas without captures wrap it to fit the plain function
    // pointer in the table.
    const Fn percent = [] (float v)
    { return params::wholeText (v, "%"); };
    const Fn ms = [] (float v)
    { return params::wholeText (v, "ms"); };
    struct Case
    {
        Fn text;
        float value;
        const char* expected;
    };
    // Many values sit on either side of a change of format, which has to follow the rounded
    // number: 9.96 s would round to 10.0 and so drops its decimal, while 9.94 keeps it, and 999.6
    // Hz rounds to 1000 and so moves to kHz. The plus sign works the same way: 0.04 dB rounds to
    // zero and shows none, 0.05 shows +0.1.
    const Case cases[] = {
        { params::amountText, 0.6f, "60 %" },
        { params::amountText, 0.004f, "0 %" },
        { params::amountText, 1.0f, "100 %" },
        { params::secondsText, 4.0f, "4.0 s" },
        { params::secondsText, 10.0f, "10 s" },
        { params::secondsText, 9.96f, "10 s" },
        { params::secondsText, 9.94f, "9.9 s" },
        { params::secondsText, 0.26f, "0.3 s" },
        { params::hz, 8890.0f, "8.9 kHz" },
        { params::hz, 20000.0f, "20 kHz" },
        { params::hz, 9949.0f, "9.9 kHz" },
        { params::hz, 9950.0f, "10 kHz" },
        { params::hz, 1500.0f, "1.5 kHz" },
        { params::hz, 200.0f, "200 Hz" },
        { params::hz, 999.6f, "1.0 kHz" },
        { params::hz, 999.4f, "999 Hz" },
        { params::hz, 20.0f, "20 Hz" },
        { params::db, 3.0f, "+3.0 dB" },
        { params::db, 0.0f, "0.0 dB" },
        { params::db, 0.05f, "+0.1 dB" },
        { params::db, 0.04f, "0.0 dB" },
        { params::db, -6.0f, "-6.0 dB" },
        { params::db, -24.0f, "-24.0 dB" },
        { percent, 35.0f, "35 %" },
        { percent, 35.5f, "36 %" },
        { percent, 125.0f, "125 %" },
        { ms, 120.4f, "120 ms" },
        { ms, 0.0f, "0 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), c.expected) << c.value;
}

TEST_F (ParamsTest, EachParameterShowsItsOwnText)
{
    // Every parameter at its default, through the tree: this is what a host and the knobs show.
    auto bypass = params::makeBypass();
    // The text for freeze is compared with that of the bypass at off, so the two switches must
    // read alike whatever the word is. The cast calls getText through the base class, where it is
    // public.
    const juce::String off = static_cast<juce::AudioProcessorParameter&> (*bypass).getText (0.0f, 100);
    const juce::String expected[] = { "60 %", "+12", "4.0 s", "8.9 kHz", "35 %",
                                      "0.0 dB", "0 ms", "0 ms", "100 %", "100 %",
                                      "200 Hz", "Off", "-6.0 dB", "0 %", off };
    for (int slot = 0; slot < params::kNumParams; ++slot)
    {
        auto& p = at (params::kIds[(size_t) slot]);
        EXPECT_EQ (p.getText (p.getDefaultValue(), 100), expected[slot]) << params::kIds[(size_t) slot];
    }
    auto& interval = at ("interval");
    // getText takes a normalised value, so index 3 of 0 to 5 goes in as 0.6.
    EXPECT_EQ (interval.getText (interval.convertTo0to1 (3.0f), 100), "+19");
    auto& voiceB = at ("voiceb");
    EXPECT_EQ (voiceB.getText (voiceB.convertTo0to1 (1.0f), 100), "-12");
    auto& lowcut = at ("lowcut");
    // 1.0 is the top of the travel here, not 1 Hz: the range ends at 1000 Hz, which already shows
    // as kHz.
    EXPECT_EQ (lowcut.getText (1.0f, 100), "1.0 kHz");
}

TEST_F (ParamsTest, TextToValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // A k in either case multiplies by 1000, but the m of "12ms" scales nothing. Amount is stored
    // as 0 to 1 and typed either way: "0.6" and "1" count as fractions, "50" as a percentage, and
    // a % sign forces the percentage, so "0.5 %" is 0.005. Text without a number reads as 0.
    const Case cases[] = {
        { "voiceblevel", "-6 dB", -6.0f },
        { "output", " +3.5dB ", 3.5f },
        { "tone", "2k", 2000.0f },
        { "tone", "8.9 kHz", 8900.0f },
        { "tone", "1.8K", 1800.0f },
        { "tone", "5000 Hz", 5000.0f },
        { "decay", "2.5 s", 2.5f },
        { "mix", "40 %", 40.0f },
        { "predelay", "12ms", 12.0f },
        { "amount", "50", 0.5f },
        { "amount", "60 %", 0.6f },
        { "amount", "0.6", 0.6f },
        { "amount", "1", 1.0f },
        { "amount", "0.5 %", 0.005f },
        // Out of range texts land on the range's ends.
        { "tone", "900", 1500.0f },
        { "lowcut", "-5", 20.0f },
        { "lowcut", "3k", 1000.0f },
        { "mix", "nonsense", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");
        auto& p = at (c.id);
        const float normalised = p.getValueForText (c.text);
        EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f);
        // The added 1e-6 leaves some room when the expected value is 0 and the relative part
        // vanishes.
        EXPECT_NEAR (p.convertFrom0to1 (normalised), c.value, std::abs (c.value) * 1e-5f + 1e-6f);
    }
}

TEST (ParamsTables, SlotOf)
{
    struct Case
    {
        std::string_view id;
        int slot;
    };
    // 15 is kNumParams, the answer for an ID without a slot. The match is exact: another case, a
    // trailing space or an empty ID finds nothing, and "voiceb" must not be mistaken for
    // "voiceblevel", which begins with it.
    for (const auto& c : { Case { "amount", 0 }, Case { "voiceblevel", 12 }, Case { "freeze", 14 },
                           Case { "Mix", 15 }, Case { "bypass", 15 }, Case { "", 15 },
                           Case { "mix ", 15 }, Case { "voiceb", 11 } })
        EXPECT_EQ (params::slotOf (c.id), c.slot) << c.id;

    // A misspelt entry in kProIds would get kNumParams from slotOf and fail here.
    for (size_t i = 0; i < params::kProIds.size(); ++i)
        EXPECT_LT (params::slotOf (params::kProIds[i]), params::kNumParams) << params::kProIds[i];
}

TEST (ParamsTables, LogRangeRoundTripsAndClamps)
{
    const auto range = params::logRange (20.0f, 1000.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 1000.0f, 1e-3f);
    for (const float v : { 20.0f, 63.0f, 200.0f, 999.0f })
        EXPECT_NEAR (range.convertFrom0to1 (range.convertTo0to1 (v)), v, v * 1e-5f);
    // A value outside the range moves to the nearer end.
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5.0f), 20.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5000.0f), 1000.0f);
}

TEST (ParamsMapping, IntervalsRoundAndClamp)
{
    struct Case
    {
        float rawA;
        int interval;
        float rawB;
        int voiceB;
    };
    // The raw value is rounded to an index, clamped to 0 to 5, and only then looked up as
    // semitones. So 2.5 becomes index 3, +19, while 2.49 becomes 2, +5; 7 is held at 5, and -0.6
    // rounds to -1 and is held at 0. Halves go up, not to the even number: 4.5 on voice B must
    // give index 5, +19.
    const Case cases[] = {
        { 0.0f, 12, 0.0f, 0 },
        { 2.5f, 19, 2.5f, 7 },
        { 2.49f, 5, 1.6f, 5 },
        { 5.0f, -12, 5.0f, 19 },
        { 7.0f, -12, 40.0f, 19 },
        { -1.0f, 12, -0.6f, 0 },
        { -0.4f, 12, 4.5f, 19 },
    };
    for (const auto& c : cases)
    {
        std::array<float, params::kNumParams> raw {};
        // Slots 1 and 11 are interval and voiceb; the other values stay zero.
        raw[1] = c.rawA;
        raw[11] = c.rawB;
        const auto p = params::fromRaw (raw);
        EXPECT_EQ (p.interval, c.interval) << c.rawA;
        EXPECT_EQ (p.voiceB, c.voiceB) << c.rawB;
    }
}

TEST (ParamsMapping, OutputSnapsToZeroAndFreezeThreshold)
{
    struct Case
    {
        float output;
        float expected;
        float freeze;
        bool frozen;
    };
    // An output closer to zero than 0.001 dB becomes exactly 0, and 0.001 itself is kept. Freeze
    // is on from 0.5 inclusive.
    for (const auto& c : { Case { 0.0004f, 0.0f, 0.5f, true }, Case { -0.0009f, 0.0f, 0.49f, false },
                           Case { 0.001f, 0.001f, 1.0f, true }, Case { -6.0f, -6.0f, 0.0f, false } })
    {
        std::array<float, params::kNumParams> raw {};
        raw[5] = c.output;
        raw[14] = c.freeze;
        const auto p = params::fromRaw (raw);
        EXPECT_EQ (p.output, c.expected) << c.output;
        EXPECT_EQ (p.freeze, c.frozen) << c.freeze;
        // Bypass has no slot in the raw array, so fromRaw has to leave it off.
        EXPECT_FALSE (p.bypass);
    }
}

TEST_F (ParamsTest, RawReadBeforeAndAfterBind)
{
    params::Raw raw;
    const ChainParams table;
    EXPECT_EQ (raw.defaults.decay, table.decay);
    EXPECT_EQ (raw.defaults.interval, 12);

    // Must come before bind. An unbound reader acts as if each raw value were 0, and the interval
    // is still 12 because index 0 of its choices is +12.
    const auto unbound = raw.read();
    for (const float v : { unbound.amount, unbound.decay, unbound.tone, unbound.mix, unbound.output,
                           unbound.predelay, unbound.bloom, unbound.density, unbound.mod, unbound.lowcut,
                           unbound.voiceBLevel, unbound.duck })
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (unbound.interval, 12);
    EXPECT_EQ (unbound.voiceB, 0);
    EXPECT_FALSE (unbound.freeze);
    EXPECT_FALSE (unbound.bypass);

    // Fills the value pointers and derives the defaults again from the tree, hence the tolerances
    // below where the table's numbers were compared exactly before.
    raw.bind (host.tree);
    for (const auto* value : raw.values)
        EXPECT_NE (value, nullptr);

    // The defaults a bound reader derives from the tree are the table's.
    const auto& d = raw.defaults;
    EXPECT_NEAR (d.amount, table.amount, 1e-6f);
    EXPECT_EQ (d.interval, table.interval);
    EXPECT_NEAR (d.decay, table.decay, 1e-4f);
    EXPECT_NEAR (d.tone, table.tone, 1e-2f);
    EXPECT_NEAR (d.mix, table.mix, 1e-4f);
    EXPECT_EQ (d.output, table.output);
    EXPECT_NEAR (d.density, table.density, 1e-4f);
    EXPECT_NEAR (d.mod, table.mod, 1e-4f);
    EXPECT_NEAR (d.lowcut, table.lowcut, 1e-3f);
    EXPECT_EQ (d.voiceB, table.voiceB);
    EXPECT_NEAR (d.voiceBLevel, table.voiceBLevel, 1e-4f);
    EXPECT_EQ (d.freeze, table.freeze);

    const auto fresh = raw.read();
    // Exact on purpose: with no parameter moved, a read must return the same floats that bind put
    // in the defaults.
    EXPECT_EQ (fresh.tone, d.tone);
    EXPECT_EQ (fresh.lowcut, d.lowcut);

    // Indices, not semitones: 4 is +24 here, and 5 on voice B is +19.
    setRaw ("interval", 4.0f);
    setRaw ("voiceb", 5.0f);
    setRaw ("tone", 2000.0f);
    setRaw ("output", 0.0004f);
    setRaw ("duck", 100.0f);
    at ("freeze").setValueNotifyingHost (1.0f);
    const auto moved = raw.read();
    EXPECT_EQ (moved.interval, 24);
    EXPECT_EQ (moved.voiceB, 19);
    EXPECT_NEAR (moved.tone, 2000.0f, 0.1f);
    EXPECT_EQ (moved.output, 0.0f);
    EXPECT_NEAR (moved.duck, 100.0f, 1e-4f);
    EXPECT_TRUE (moved.freeze);
    EXPECT_FALSE (moved.bypass);
    // Moving parameters must not shift the defaults, although the interval now reads 24.
    EXPECT_EQ (raw.defaults.interval, 12);
}
} // namespace
} // namespace solvane::tests
