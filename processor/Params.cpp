/*
 * Defines the fifteen tree parameters and turns their raw floats into the record the audio chain
 * takes. The layout pairs value-to-text functions with parse or parseAmount, so typed text is read
 * back in the same units. Raw::bind runs once the tree exists, keeps pointers to its atomics and
 * works out the defaults; Raw::read then loads those atomics. Both end in fromRaw, which addresses
 * values by slot number, so kIds, kSpecs and its indices must change together.
 */
#include "processor/Params.h"

#include <algorithm>
#include <cmath>

namespace solvane::params
{
namespace
{
using ChainParams = tarnwick::space::solvane::ChainParams;
using TextFunction = juce::String (*) (float);

long whole (float v) noexcept { return std::lround (v); }

juce::String oneDecimal (float v) { return juce::String (v, 1); }

juce::String percentText (float v) { return wholeText (v, "%"); }
juce::String msText (float v) { return wholeText (v, "ms"); }

juce::ParameterID idOf (const char* id) { return juce::ParameterID { id, 1 }; }

// The id must be one of kIds: for other text slotOf answers kNumParams, one past the last row.
const Spec& specOf (const char* id) noexcept { return kSpecs[static_cast<size_t> (slotOf (id))]; }

// The id's range from its row of kSpecs, with the given skew.
juce::NormalisableRange<float> rangeOf (const char* id, float skew = 1.0f)
{
    const auto& s = specOf (id);
    return { s.minimum, s.maximum, 0.0f, skew };
}

// A float parameter whose default comes from its row of kSpecs.
std::unique_ptr<juce::AudioParameterFloat> param (const char* id, const char* name,
                                                  juce::NormalisableRange<float> range,
                                                  juce::AudioParameterFloatAttributes attributes)
{
    return std::make_unique<juce::AudioParameterFloat> (idOf (id), name, std::move (range),
                                                        specOf (id).defaultValue, std::move (attributes));
}

std::unique_ptr<juce::AudioParameterFloat> param (const char* id, const char* name,
                                                  juce::NormalisableRange<float> range,
                                                  TextFunction text, const char* label)
{
    return param (id, name, std::move (range),
                  juce::AudioParameterFloatAttributes()
                      .withLabel (label)
                      .withStringFromValueFunction ([text] (float v, int)
                                                    { return text (v); })
                      .withValueFromStringFunction ([] (const juce::String& t)
                                                    { return parse (t); }));
}

int stepAt (const std::array<int, 6>& steps, float rawIndex) noexcept
{
    // Rounds before clamping, so 2.9 picks step 3 and not 2, and an index outside 0 to 5 lands on
    // the nearest end instead of outside the table.
    const long index = std::clamp (std::lround (rawIndex), 0L, static_cast<long> (steps.size()) - 1);
    return steps[static_cast<size_t> (index)];
}
} // namespace

int slotOf (std::string_view id) noexcept
{
    for (int slot = 0; slot < kNumParams; ++slot)
        if (id == kIds[static_cast<size_t> (slot)])
            return slot;
    return kNumParams;
}

juce::String amountText (float v)
{
    return juce::String (whole (100.0f * v)) + " %";
}

juce::String secondsText (float v)
{
    // Compares rounded tenths, so the decimal goes away exactly where it would print as 10.0: 9.94
    // gives 99 and "9.9 s", 9.96 gives 100 and "10 s".
    const auto number = whole (10.0f * v) < 100 ? oneDecimal (v) : juce::String (whole (v));
    return number + " s";
}

juce::String hz (float v)
{
    // Tests the rounded value, so 999.6 becomes "1.0 kHz" and not "1000 Hz".
    if (whole (v) >= 1000)
    {
        const float k = v / 1000.0f;
        const auto number = whole (10.0f * k) < 100 ? oneDecimal (k) : juce::String (whole (k));
        return number + " kHz";
    }
    return juce::String (whole (v)) + " Hz";
}

juce::String db (float v)
{
    return (v > 0.04f ? "+" : "") + oneDecimal (v) + " dB";
}

juce::String wholeText (float v, const char* unit)
{
    return juce::String (whole (v)) + " " + unit;
}

float parse (const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();
    // Keeping only digits, point and signs strips the unit: "8.9 kHz" leaves 8.9, and its k makes
    // that 8900. Text without a digit gives 0.
    const float number = lower.retainCharacters ("0123456789.-+").getFloatValue();
    return lower.containsChar ('k') ? number * 1000.0f : number;
}

float parseAmount (const juce::String& text)
{
    const float number = parse (text);
    // "60 %", "60" and "0.6" all give 0.6. A bare "1" stays 1, the full amount, while "1 %" gives
    // 0.01.
    return (text.containsChar ('%') || number > 1.0f) ? number / 100.0f : number;
}

juce::StringArray names (const std::array<int, 6>& steps)
{
    juce::StringArray out;
    for (const int n : steps)
        out.add (n == 0 ? juce::String ("Off") : (n > 0 ? "+" : "-") + juce::String (std::abs (n)));
    return out;
}

juce::NormalisableRange<float> logRange (float start, float end)
{
    // Needs 0 < start < end: a zero start or equal ends would divide by zero. From 20 to 1000,
    // halfway is 20 * sqrt (50), about 141.
    return { start, end,
             [] (float lo, float hi, float p)
             { return lo * std::pow (hi / lo, p); },
             [] (float lo, float hi, float v)
             { return std::log (v / lo) / std::log (hi / lo); },
             [] (float lo, float hi, float v)
             { return juce::jlimit (lo, hi, v); } };
}

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout out;

    out.add (param ("amount", "Amount", rangeOf ("amount"),
                    juce::AudioParameterFloatAttributes()
                        .withStringFromValueFunction ([] (float v, int)
                                                      { return amountText (v); })
                        .withValueFromStringFunction ([] (const juce::String& t)
                                                      { return parseAmount (t); })));
    out.add (std::make_unique<juce::AudioParameterChoice> (idOf ("interval"), "Interval", names (kIntervalsA), 0));
    // A skew below 1 gives the lower values more of the travel: halfway is about 3 s here and
    // about 6000 Hz for the tone, against 5.1 s and 10750 Hz unskewed.
    out.add (param ("decay", "Decay", rangeOf ("decay", 0.547654f), secondsText, "s"));
    out.add (param ("tone", "Tone", rangeOf ("tone", 0.49030945f), hz, "Hz"));
    out.add (param ("mix", "Mix", rangeOf ("mix"), percentText, "%"));
    out.add (param ("output", "Output", rangeOf ("output"), db, "dB"));
    out.add (param ("predelay", "Pre-delay", rangeOf ("predelay"), msText, "ms"));
    out.add (param ("bloom", "Bloom", rangeOf ("bloom"), msText, "ms"));
    out.add (param ("density", "Density", rangeOf ("density"), percentText, "%"));
    out.add (param ("mod", "Mod", rangeOf ("mod"), percentText, "%"));
    out.add (param ("lowcut", "Low cut", logRange (specOf ("lowcut").minimum, specOf ("lowcut").maximum), hz, "Hz"));
    out.add (std::make_unique<juce::AudioParameterChoice> (idOf ("voiceb"), "Voice B", names (kIntervalsB), 0));
    out.add (param ("voiceblevel", "B level", rangeOf ("voiceblevel"), db, "dB"));
    out.add (param ("duck", "Duck", rangeOf ("duck"), percentText, "%"));
    out.add (std::make_unique<juce::AudioParameterBool> (idOf ("freeze"), "Freeze", false));
    return out;
}

std::unique_ptr<juce::AudioParameterBool> makeBypass()
{
    return std::make_unique<juce::AudioParameterBool> (idOf ("bypass"), "Bypass", false);
}

ChainParams fromRaw (const std::array<float, kNumParams>& raw) noexcept
{
    ChainParams p;
    p.amount = raw[0];
    p.interval = stepAt (kIntervalsA, raw[1]);
    p.decay = raw[2];
    p.tone = raw[3];
    p.mix = raw[4];
    // Zero lies two thirds up the range, which a float cannot hold exactly, so a trip through the
    // 0..1 form may leave a tiny residue; anything within 0.001 dB counts as exactly 0.
    p.output = std::abs (raw[5]) < 0.001f ? 0.0f : raw[5];
    p.predelay = raw[6];
    p.bloom = raw[7];
    p.density = raw[8];
    p.mod = raw[9];
    p.lowcut = raw[10];
    p.voiceB = stepAt (kIntervalsB, raw[11]);
    p.voiceBLevel = raw[12];
    p.duck = raw[13];
    p.freeze = raw[14] >= 0.5f;
    p.bypass = false;
    return p;
}

void Raw::bind (juce::AudioProcessorValueTreeState& tree)
{
    std::array<float, kNumParams> initial {};
    for (size_t slot = 0; slot < values.size(); ++slot)
    {
        // The atomics belong to the tree, so it must outlive the reads; an id the tree lacks gives
        // null, which read skips.
        values[slot] = tree.getRawParameterValue (kIds[slot]);
        if (auto* p = tree.getParameter (kIds[slot]))
            initial[slot] = p->convertFrom0to1 (p->getDefaultValue());
    }
    // Passing the defaults through fromRaw turns choice indices into steps: interval index 0
    // becomes 12, voiceb index 0 becomes 0.
    defaults = fromRaw (initial);
}

ChainParams Raw::read() const noexcept
{
    // Values are loaded one at a time, so a record taken while several parameters change may mix
    // old and new ones.
    std::array<float, kNumParams> raw {};
    for (size_t slot = 0; slot < values.size(); ++slot)
        if (values[slot] != nullptr)
            raw[slot] = values[slot]->load();
    return fromRaw (raw);
}
} // namespace solvane::params
