/*
 * Turns clicks and remembered texts into input choices; the functions keep no state and work from
 * their arguments. recall fills in stored or default choices without checking them against the
 * active inputs. validate makes that check and yields what plays, and clicked builds on its
 * result. A fallback is only returned, not remembered, so the stored choice can play again once
 * its inputs are active.
 */
#include "appkit/StandaloneInputs.h"

namespace tarnwick::appkit::standalone_inputs_held
{
namespace
{
#if JUCE_MAC
constexpr const char* kOptionWord = "Option";
#else
// helpFor appends "-click", which gives "Ctrl- or Alt-click". The word must name the keys that
// optionHeld accepts on the same platform.
constexpr const char* kOptionWord = "Ctrl- or Alt";
#endif

bool isActive (int channel, std::uint64_t mask)
{
    return (mask & inputBit (channel)) != 0;
}

// The lowest set bit's channel at or after `from`, or -1.
int nextActive (std::uint64_t mask, int from)
{
    for (int i = juce::jmax (from, 0); i < kMaxDeviceInputs; ++i)
        if (isActive (i, mask))
            return i;
    return -1;
}
} // namespace

StandaloneInputs::Config::Config()
    : slots (1)
{
}

bool StandaloneInputs::recall (const Config& config, const InputMemory& memory, const juce::String& deviceName,
                               juce::AudioProcessor& processor, std::uint64_t activeMask, int numInputs,
                               std::vector<InputChoice>& choices)
{
    choices.resize (config.slots.size());
    if (config.slots.empty())
        return false;

    bool defaulted = false;
    for (size_t i = 0; i < config.slots.size(); ++i)
    {
        const auto& slot = config.slots[i];
        const auto key = (deviceName + slot.keySuffix).toStdString();

        // A stored text that yields no choice counts as missing: the slot falls through to a
        // default, which is then remembered.
        if (memory.load)
            if (const auto stored = InputChoice::fromText (memory.load (InputMemory::kKeyPrefix + key)))
            {
                choices[i] = *stored;
                continue;
            }

        // The config's own default goes before the built-in ones: channels 0 and 1 for a pair
        // slot, a default-constructed choice for the others.
        if (config.defaultChoice)
            choices[i] = config.defaultChoice (processor, (int) i, activeMask, numInputs);
        else if (slot.clicks == Clicks::kPair)
            choices[i] = { InputChoice::kPair, 0, 1 };
        else
            choices[i] = {};
        memory.remember (key, choices[i]);
        defaulted = true;
    }
    return defaulted;
}

StandaloneInputs::Playing StandaloneInputs::validate (const InputChoice& stored, std::uint64_t activeMask)
{
    const auto kind = stored.kindOrSingle();
    InputChoice choice;
    // One inactive input is enough to replace both: a stored pair 2, 5 with 0 and 2 active becomes
    // 0, 2. With only 3 active it becomes the single 3, and with none active choice stays as
    // constructed.
    if (isActive (stored.first, activeMask) && (kind == InputChoice::kSingle || isActive (stored.second, activeMask)))
    {
        choice = { kind, stored.first, kind == InputChoice::kSingle ? 0 : stored.second };
    }
    else if (const int a = nextActive (activeMask, 0); a >= 0)
    {
        const int b = nextActive (activeMask, a + 1);
        if (kind != InputChoice::kSingle && b >= 0)
            choice = { kind, a, b };
        else
            choice = { InputChoice::kSingle, a, 0 };
    }

    return { choice, choice.kind == InputChoice::kSingle ? choice.first : choice.second };
}

InputChoice StandaloneInputs::clicked (Clicks clicks, const InputChoice& stored, std::uint64_t activeMask,
                                       int channel, bool shift, bool option)
{
    const auto now = validate (stored, activeMask);
    const int c = now.choice.first;

    // The side not clicked comes from what plays now: with the pair 0, 1 a click on 2 gives 2, 1
    // and a Shift-click gives 0, 2. If a single 3 plays, other is 3 as well, so a click on 5 gives
    // 5, 3.
    if (clicks == Clicks::kPair)
        return shift ? InputChoice { InputChoice::kPair, c, channel } : InputChoice { InputChoice::kPair, channel, now.other };

    const bool pairs = option && clicks == Clicks::kSumOrPair;
    // Clicking the current first input drops the second one, whatever modifiers are held.
    if (channel == c || (! shift && ! pairs))
        return { InputChoice::kSingle, channel, 0 };
    // Tested before the sum, so the pair wins when both modifiers are held. A pair keeps its order
    // as left and right, while a sum is sorted: 4 playing and 1 added gives 1, 4.
    if (pairs)
        return { InputChoice::kPair, c, channel };
    return { InputChoice::kSummed, juce::jmin (channel, c), juce::jmax (channel, c) };
}

bool StandaloneInputs::optionHeld (const juce::ModifierKeys& mods)
{
#if JUCE_MAC
    return mods.isAltDown();
#else
    return mods.isAltDown() || mods.isCtrlDown();
#endif
}

juce::String StandaloneInputs::words (InputChoice choice)
{
    const auto in = [] (int channel)
    { return "IN " + juce::String (channel + 1); };
    switch (choice.kindOrSingle())
    {
        case InputChoice::kSummed: return in (choice.first) + " + " + in (choice.second);
        case InputChoice::kPair: return in (choice.first) + ", " + in (choice.second);
        default: return in (choice.first);
    }
}

juce::StringArray StandaloneInputs::helpFor (Clicks clicks)
{
    const juce::String sums ("Shift-click adds a second input: the two summed");
    switch (clicks)
    {
        case Clicks::kSum: return { sums };
        case Clicks::kSumOrPair: return { sums, juce::String (kOptionWord) + "-click adds it as the right side of a stereo pair" };
        case Clicks::kPair: return { "Click: the left side's input, Shift-click: the right side's" };
    }
    // Reached only with a value outside the enum.
    return {};
}
} // namespace tarnwick::appkit::standalone_inputs_held
