#pragma once
// The kit for choosing which inputs of the audio interface feed the effect in the standalone
// application: slots of independent choices, how clicks in the input list build a choice,
// the per-interface memory ("inputOf " + device name + slot suffix), the validation of a
// remembered choice against the inputs the device has open, and the list's texts. The picker
// itself (StandaloneInputs::Picker) needs the standalone holder and lives in the standalone
// program only.
#include "appkit/InputChoice.h"
#include "appkit/InputList.h"
#include "appkit/InputMemory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tarnwick::appkit::standalone_inputs_held
{
struct StandaloneInputs
{
    // How clicks in the input list build a choice.
    enum class Clicks : std::uint8_t
    {
        kSum = 0,       // a click picks one input; Shift-click sums it with the current one
        kSumOrPair = 1, // as kSum; Option-click pairs the current input (left) with it (right)
        kPair = 2,      // a stereo slot: a click sets the left side, Shift-click the right
    };

    struct Slot
    {
        juce::String keySuffix;
        Clicks clicks = Clicks::kSumOrPair;
        juce::StringArray help; // the input menu's lines; empty: helpFor (clicks)
    };

    struct Config
    {
        Config();

        std::vector<Slot> slots;
        std::function<int (juce::AudioProcessor&)> currentSlot; // empty: slot 0
        std::function<InputChoice (juce::AudioProcessor&, int slot, std::uint64_t activeMask, int numInputs)> defaultChoice;
        std::function<juce::PropertySet*(juce::AudioProcessor&)> settings; // empty: the holder's own
        bool autoOpen = true;                                              // open all inputs of a device for which a default had to be chosen
        InputListStyle style;
    };

    // What plays of a stored choice on a device with these active inputs, and the input a
    // click pairs or sums with.
    struct Playing
    {
        InputChoice choice; // the stored choice when its inputs are active, else a fallback
        int other = 0;      // `second` for a two-input choice, else `first`
    };

    class Picker; // the standalone program's holder hook

    // Fills `choices` (one per slot) for a newly seen device: each slot's remembered choice,
    // or its default, which is then remembered. True when any slot needed a default.
    static bool recall (const Config& config, const InputMemory& memory, const juce::String& deviceName,
                        juce::AudioProcessor& processor, std::uint64_t activeMask, int numInputs,
                        std::vector<InputChoice>& choices);

    // The stored choice when its inputs are active; else the first one or two active inputs.
    static Playing validate (const InputChoice& stored, std::uint64_t activeMask);

    // The choice a click on `channel` makes of the stored one.
    static InputChoice clicked (Clicks clicks, const InputChoice& stored, std::uint64_t activeMask,
                                int channel, bool shift, bool option);

    // Whether a click carries the stereo-pair modifier: Option (Alt). Where the window
    // manager takes Alt-clicks for itself (Linux), Ctrl-click does the same.
    static bool optionHeld (const juce::ModifierKeys& mods);

    // The label of a choice: "IN 3", "IN 1 + IN 2", "IN 1, IN 2".
    static juce::String words (InputChoice choice);
    // The default help lines of a slot.
    static juce::StringArray helpFor (Clicks clicks);
};
} // namespace tarnwick::appkit::standalone_inputs_held
