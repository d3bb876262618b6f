// The input picker's kit without a holder: recall per device name, validation against the
// active inputs, what each click makes, and the texts.
#include <gtest/gtest.h>

#include "appkit/StandaloneInputs.h"
#include "processor/SharedPropertiesFile.h"
#include "support/NullProcessor.h"

#include <map>

namespace solvane::tests
{
using tarnwick::appkit::InputChoice;
using tarnwick::appkit::InputMemory;
using SI = tarnwick::appkit::standalone_inputs_held::StandaloneInputs;

namespace
{
// Choices count inputs from 0, the stored texts and the words on screen from 1: "3" is { S, 2, 0
// }.
constexpr auto S = InputChoice::kSingle, M = InputChoice::kSummed, P = InputChoice::kPair;

// A memory over a plain map that counts its writes.
struct MapMemory
{
    std::map<std::string, std::string> stored;
    int writes = 0;
    // The hooks point back at this object, so it must outlive the InputMemory it hands out. An
    // unknown key loads as an empty text, which recall takes as nothing stored.
    InputMemory memory()
    {
        InputMemory m;
        m.load = [this] (const std::string& k)
        { return stored.count (k) ? stored[k] : std::string(); };
        m.save = [this] (const std::string& k, const std::string& t)
        { stored[k] = t, ++writes; };
        return m;
    }
};

bool same (const InputChoice& a, const InputChoice& b)
{
    // second is compared for single choices as well, so code that turns a pair into a single must
    // also set second back to 0.
    return a.kind == b.kind && a.first == b.first && a.second == b.second;
}

std::string show (const InputChoice& c)
{
    return std::to_string (c.kind) + ":" + std::to_string (c.first) + "," + std::to_string (c.second);
}
} // namespace

TEST (StandaloneInputs, RecallTakesTheRememberedTextOrWritesTheDefault)
{
    NullProcessor processor ("Null");
    SI::Config config;
    // A slot's label is added to the device's key, so " B" stores under "inputOf Card B". The two
    // slots also differ in their defaults: input 1 for the plain one, inputs 1 and 2 as a pair for
    // the other.
    config.slots = { SI::Slot {}, SI::Slot { " B", SI::Clicks::kPair, {} } };

    struct Case
    {
        const char* name;
        std::map<std::string, std::string> stored;
        // True as soon as one slot had to take its default, even if the other was recalled.
        bool defaulted;
        InputChoice a, b;
        int writes;
    };
    // "3" reads as a single, "2/4" as the pair { P, 1, 3 } and "40+41" as the sum { M, 39, 40 }.
    // "1 + 2" with spaces is not readable, so that slot alone is defaulted and written, while
    // "5/6" beside it is kept: one write.
    const Case cases[] = {
        { "nothing stored", {}, true, { S, 0, 0 }, { P, 0, 1 }, 2 },
        { "both stored", { { "inputOf Card", "3" }, { "inputOf Card B", "2/4" } }, false, { S, 2, 0 }, { P, 1, 3 }, 0 },
        { "one unreadable", { { "inputOf Card", "1 + 2" }, { "inputOf Card B", "5/6" } }, true, { S, 0, 0 }, { P, 4, 5 }, 1 },
        // Remembered inputs the device lacks are kept as they are; the picker validates them.
        { "beyond the device", { { "inputOf Card", "40+41" }, { "inputOf Card B", "1/2" } }, false, { M, 39, 40 }, { P, 0, 1 }, 0 },
        { "another device's key", { { "inputOf Other", "2" } }, true, { S, 0, 0 }, { P, 0, 1 }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MapMemory map;
        map.stored = c.stored;
        std::vector<InputChoice> choices;
        EXPECT_EQ (SI::recall (config, map.memory(), "Card", processor, 0xf, 4, choices), c.defaulted);
        ASSERT_EQ (choices.size(), 2u);
        EXPECT_TRUE (same (choices[0], c.a)) << show (choices[0]);
        EXPECT_TRUE (same (choices[1], c.b)) << show (choices[1]);
        EXPECT_EQ (map.writes, c.writes);
        if (c.defaulted)
        {
            // Slot 0 is among the defaulted ones in each such case, so its key must now hold the
            // default's text.
            EXPECT_EQ (map.stored["inputOf Card"], choices[0].toText());
        }
    }

    // A default function decides the default, with the slot, mask and input count.
    config.defaultChoice = [] (juce::AudioProcessor&, int slot, std::uint64_t mask, int n)
    { return InputChoice { M, slot, (int) (mask == 0xf ? n - 1 : 0) }; };
    MapMemory map;
    std::vector<InputChoice> choices;
    EXPECT_TRUE (SI::recall (config, map.memory(), "Card", processor, 0xf, 4, choices));
    // The function gets slot 0 and 4 inputs, giving { M, 0, 3 }, stored as "1+4". Slot 1 gives
    // "2+4": the result is taken as it is, although that slot's own clicks make pairs.
    EXPECT_EQ (map.stored["inputOf Card"], "1+4");
    EXPECT_EQ (map.stored["inputOf Card B"], "2+4");

    // Without slots: nothing to recall. Without hooks: defaults, nothing written.
    SI::Config none;
    none.slots.clear();
    // choices still holds two entries from the call before, so recall must empty the vector even
    // when there is nothing to recall.
    EXPECT_FALSE (SI::recall (none, map.memory(), "Card", processor, 0xf, 4, choices));
    EXPECT_TRUE (choices.empty());
    EXPECT_TRUE (SI::recall (SI::Config {}, InputMemory {}, "Card", processor, 0xf, 4, choices));
    EXPECT_TRUE (same (choices[0], { S, 0, 0 }));
}

// Two instances (two processes) on one product settings file: the second start on the same
// interface finds the first one's choice; each keeps its own interface's key.
TEST (StandaloneInputs, RecallThroughASettingsFileSharedByTwoInstances)
{
    // createTempFile only picks an unused name, so the directory still has to be made.
    const auto dir = juce::File::createTempFile ("solvane-inputs");
    dir.createDirectory();
    const auto path = dir.getChildFile ("Solvane.settings");
    // The options keep a bare pointer to the lock, so both locks are declared ahead of the files
    // that use them.
    juce::InterProcessLock lockA ("solvane-inputs-a"), lockB ("solvane-inputs-b");
    auto open = [&] (juce::InterProcessLock& lock)
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay turns off the timed save, so no timer writes the file between the steps
        // below.
        o.millisecondsBeforeSaving = -1;
        o.processLock = &lock;
        return std::make_unique<SharedPropertiesFile> (path, o);
    };

    NullProcessor processor ("Null");
    const SI::Config config;
    std::vector<InputChoice> choices;
    {
        // The first instance lives in a block of its own and is closed before the second one opens
        // the file.
        auto a = open (lockA);
        const auto memory = InputMemory::over ([&]
                                               { return a.get(); });
        EXPECT_TRUE (SI::recall (config, memory, "Scarlett 4i4", processor, 0xf, 4, choices));
        EXPECT_EQ (a->getValue ("inputOf Scarlett 4i4"), "1");
        memory.remember ("Scarlett 4i4", { P, 2, 3 }); // the user picks 3/4
        ASSERT_TRUE (a->saveShared());
    }

    auto b = open (lockB);
    int writes = 0;
    auto memory = InputMemory::over ([&]
                                     { return b.get(); });
    // The original hook is copied first; a wrapper that called memory.save would call itself
    // without end.
    const auto save = memory.save;
    memory.save = [&] (const std::string& k, const std::string& t)
    { ++writes, save (k, t); };

    EXPECT_FALSE (SI::recall (config, memory, "Scarlett 4i4", processor, 0xf, 4, choices));
    EXPECT_TRUE (same (choices[0], { P, 2, 3 })) << show (choices[0]);
    EXPECT_EQ (writes, 0); // a recalled choice is not written again

    // This device has no key yet, so its default is written: the one write counted since the
    // second instance started.
    EXPECT_TRUE (SI::recall (config, memory, "Built-in", processor, 0x3, 2, choices));
    EXPECT_EQ (writes, 1);
    ASSERT_TRUE (b->saveShared());

    // A fresh read from disk must find both keys, which shows that the second instance's save did
    // not drop what the first one had stored.
    auto again = open (lockA);
    EXPECT_EQ (again->getValue ("inputOf Scarlett 4i4"), "3/4");
    EXPECT_EQ (again->getValue ("inputOf Built-in"), "1");

    // Without a property set the memory does nothing.
    const auto lost = InputMemory::over ([]
                                         { return (juce::PropertySet*) nullptr; });
    EXPECT_EQ (lost.load ("inputOf Built-in"), "");
    lost.remember ("Built-in", { S, 1, 0 });

    // A juce::PropertiesFile may still save when it is destroyed, so both are released before
    // their directory is deleted.
    again.reset();
    b.reset();
    dir.deleteRecursively();
}

TEST (StandaloneInputs, ValidationFallsBackToTheFirstActiveInputs)
{
    struct Case
    {
        InputChoice stored;
        // Bit n stands for input index n, so 0xc means that only indices 2 and 3 are open.
        std::uint64_t active;
        InputChoice plays;
        // The second input of a sum or a pair; for a single it repeats the first.
        int other;
    };
    // A stored choice plays only if each input it uses is open. Otherwise its kind is kept with
    // the first open inputs: { P, 0, 9 } under 0xc becomes { P, 2, 3 }, and a single when just one
    // is open. Shifting a 64-bit mask by 70 or -1 is undefined in C++, so such indices must be
    // refused before the mask is asked; 63 is the highest valid one.
    const Case cases[] = {
        { { S, 2, 0 }, 0xf, { S, 2, 0 }, 2 },
        { { M, 1, 3 }, 0xf, { M, 1, 3 }, 3 },
        { { P, 3, 0 }, 0xf, { P, 3, 0 }, 0 },
        { { S, 5, 0 }, 0xf, { S, 0, 0 }, 0 },  // input 6 not open: the first active input
        { { P, 0, 9 }, 0xc, { P, 2, 3 }, 3 },  // the stored kind with the first two
        { { M, 0, 9 }, 0x8, { S, 3, 0 }, 3 },  // only one active input
        { { S, 70, 0 }, 0xf, { S, 0, 0 }, 0 }, // beyond the arrays
        { { S, -1, 0 }, 0xf, { S, 0, 0 }, 0 },
        { { P, 0, 1 }, 0, { S, 0, 0 }, 0 },   // no active input
        { { 9, 1, 5 }, 0x3, { S, 1, 0 }, 1 }, // an unknown kind is single
        { { S, 63, 0 }, ~0ull, { S, 63, 0 }, 63 },
    };
    for (const auto& c : cases)
    {
        const auto got = SI::validate (c.stored, c.active);
        EXPECT_TRUE (same (got.choice, c.plays)) << show (c.stored) << " -> " << show (got.choice);
        EXPECT_EQ (got.other, c.other) << show (c.stored);
    }
}

TEST (StandaloneInputs, ClicksBuildChoices)
{
    struct Case
    {
        const char* name;
        SI::Clicks clicks;
        InputChoice stored;
        int channel;
        bool shift, option;
        InputChoice made;
    };
    using C = SI::Clicks;
    // A sum is stored with the lower input first, so shift-clicking 1 with 3 current gives { M, 1,
    // 3 }. A pair keeps its order because left and right differ: option-clicking 1 gives { P, 3, 1
    // }. In a pair slot a stored single counts for both sides, so a click on 3 with 2 stored
    // replaces the left and leaves 2 at the right.
    const Case cases[] = {
        { "click picks one", C::kSumOrPair, { S, 0, 0 }, 2, false, false, { S, 2, 0 } },
        { "shift sums with the current", C::kSumOrPair, { S, 3, 0 }, 1, true, false, { M, 1, 3 } },
        { "shift on the current is single", C::kSumOrPair, { S, 3, 0 }, 3, true, false, { S, 3, 0 } },
        { "option pairs current and clicked", C::kSumOrPair, { S, 3, 0 }, 1, false, true, { P, 3, 1 } },
        { "option wins over shift", C::kSumOrPair, { S, 0, 0 }, 2, true, true, { P, 0, 2 } },
        { "option on the current is single", C::kSumOrPair, { P, 1, 2 }, 1, false, true, { S, 1, 0 } },
        { "option in a sum slot is single", C::kSum, { S, 0, 0 }, 2, false, true, { S, 2, 0 } },
        { "shift in a sum slot sums", C::kSum, { S, 2, 0 }, 0, true, true, { M, 0, 2 } },
        { "current is the fallback when stored is closed", C::kSumOrPair, { S, 7, 0 }, 2, true, false, { M, 0, 2 } },
        { "pair: click sets the left", C::kPair, { P, 0, 1 }, 3, false, false, { P, 3, 1 } },
        { "pair: option too", C::kPair, { P, 0, 1 }, 3, false, true, { P, 3, 1 } },
        { "pair: shift sets the right", C::kPair, { P, 0, 1 }, 3, true, false, { P, 0, 3 } },
        { "pair from a single", C::kPair, { S, 2, 0 }, 3, false, false, { P, 3, 2 } },
    };
    for (const auto& c : cases)
    {
        // Indices 0 to 3 are open throughout, so the stored 7 falls back to 0 before the click is
        // applied.
        const auto got = SI::clicked (c.clicks, c.stored, 0xf, c.channel, c.shift, c.option);
        EXPECT_TRUE (same (got, c.made)) << c.name << ": " << show (got);
    }

    // The stereo-pair modifier: Alt, and on Linux also Ctrl (the window manager takes Alt).
    EXPECT_TRUE (SI::optionHeld (juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    EXPECT_FALSE (SI::optionHeld (juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
#if JUCE_MAC
    // Ctrl-click is the secondary click on a Mac, so Ctrl must not pair inputs there.
    EXPECT_FALSE (SI::optionHeld (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
#else
    // This branch is built on every platform but macOS, Windows included.
    EXPECT_TRUE (SI::optionHeld (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
#endif
}

TEST (StandaloneInputs, WordsAndHelp)
{
    EXPECT_EQ (SI::words ({ S, 2, 0 }), "IN 3");
    EXPECT_EQ (SI::words ({ M, 0, 1 }), "IN 1 + IN 2");
    EXPECT_EQ (SI::words ({ P, 63, 4 }), "IN 64, IN 5");

    EXPECT_EQ (SI::helpFor (SI::Clicks::kSum), juce::StringArray ("Shift-click adds a second input: the two summed"));
    const auto both = SI::helpFor (SI::Clicks::kSumOrPair);
    ASSERT_EQ (both.size(), 2);
    EXPECT_EQ (both[0], "Shift-click adds a second input: the two summed");
    // Only the ending is compared, which leaves the modifier's name at the front open.
    EXPECT_TRUE (both[1].endsWith ("-click adds it as the right side of a stereo pair"));
    EXPECT_EQ (SI::helpFor (SI::Clicks::kPair), juce::StringArray ("Click: the left side's input, Shift-click: the right side's"));
}
} // namespace solvane::tests
