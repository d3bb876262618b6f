// The holder's plug-in state: "filterState" as Base64 of the processor's state, state files,
// and the refusal of states too large to be sane.
#include "Probe.h"
#include "processor/SolvaneProcessor.h"
#include "standalone/StateBlob.h"
#include "support/MessageLoop.h"
#include "support/StateBytes.h"
#include "support/StateMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace solvane::tests
{
namespace
{
// Fills each byte with i * 13 + seed, cut to a char, so the same size and seed give an equal block
// and a test can rebuild the expected state instead of keeping a copy. With seed 1 the bytes run
// 1, 14, 27 and so on; at i = 20 the sum 261 wraps to 5.
juce::MemoryBlock pattern (size_t size, int seed)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) ((int) i * 13 + seed);
    return block;
}

// Member order matters: the environment override is in place before the holder is built, settings
// exist before the holder takes them, and probe is initialised by a call on the holder.
// Destruction runs in reverse.
class HolderState : public testing::Test
{
protected:
    ScopedEnvironment noJack { "JACK_DEFAULT_SERVER", "solvane-unit-tests-no-server" };
    juce::PropertySet settings;
    ProbeHolder holder { settings };
    ProbeProcessor& probe = holder.usingProbe();
    juce::TemporaryFile file;
};

TEST_F (HolderState, FilterStateIsTheBase64OfTheProcessorsState)
{
    probe.state = pattern (300, 1);
    holder.savePluginState();

    const auto text = settings.getValue ("filterState");
    EXPECT_EQ (text, probe.state.toBase64Encoding());

    // Cleared first, so the match below can only come from the reload.
    probe.state = {};
    holder.reloadPluginState();
    EXPECT_EQ (probe.state, pattern (300, 1));
}

TEST_F (HolderState, ReloadKeepsTheStateForAbsentBrokenEmptyOrOversizedText)
{
    struct Case
    {
        const char* name;
        juce::String text;
        // Tells text that is ignored silently (0) from text that is refused with a message (1);
        // the state must survive both.
        int linesOnStandardError;
    };
    // The number before the dot is the size the text claims. Only eight characters follow it, so
    // the refusal has to come from the claimed size, not from the amount of data.
    const juce::String oversized = juce::String (juce::state_blob::kMaxBytes + 1) + "."
                                   + juce::String::repeatedString ("A", 8);
    const std::vector<Case> cases {
        { "absent", {}, 0 },
        { "not Base64", "hello", 0 },
        { "empty", "0.", 0 },
        { "size -1", "-1.AAAA", 0 },
        // Refused at start with a line on standard error, not a dialog about a file the user
        // never picked.
        { "oversized", oversized, 1 },
        { "size 2^31 - 1", "2147483647.AAAA", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set anew for each case, so one case cannot affect the next.
        probe.state = pattern (20, 5);
        settings.setValue ("filterState", c.text);
        std::ostringstream said;
        auto* was = std::cerr.rdbuf (said.rdbuf());
        holder.reloadPluginState();
        // Put back before the checks and before said goes out of scope, or std::cerr would keep a
        // dangling buffer.
        std::cerr.rdbuf (was);
        const auto text = said.str();
        EXPECT_EQ (probe.state, pattern (20, 5));
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), c.linesOnStandardError) << text;
        EXPECT_FALSE (holder.messageBox.isShowing());
    }
}

TEST_F (HolderState, StateFilesLoadUpToTheLimitAndNoFurther)
{
    ASSERT_TRUE (file.getFile().replaceWithData (pattern (1000, 2).getData(), 1000));
    EXPECT_TRUE (holder.loadStateFile (file.getFile()));
    EXPECT_EQ (probe.state, pattern (1000, 2));

    // One byte over the limit: refused, the processor keeps what it had.
    {
        juce::FileOutputStream out (file.getFile());
        ASSERT_TRUE (out.openedOk());
        // The stream opens an existing file at its end, so without the rewind and truncate the
        // 1000 bytes from above would stay and the size would be wrong.
        out.setPosition (0);
        out.truncate();
        const juce::MemoryBlock mib (1024 * 1024, true);
        for (int i = 0; i < 16; ++i)
            out.write (mib.getData(), mib.getSize());
        out.writeByte (1);
    }
    // Checked after the block has closed the stream: 16 * 1048576 + 1 = 16777217 bytes.
    ASSERT_EQ (file.getFile().getSize(), juce::state_blob::kMaxBytes + 1);
    EXPECT_FALSE (holder.loadStateFile (file.getFile()));
    EXPECT_EQ (probe.state, pattern (1000, 2));

    EXPECT_FALSE (holder.loadStateFile (file.getFile().getSiblingFile ("does-not-exist")));
}

// With the product's own processor: a stored state whose value comes through a child of
// another type than "PARAM" is reloaded in range and saved back clean.
TEST (HolderProductState, DamagedStoredValuesAreReloadedInRangeAndSavedBackClean)
{
    struct Case
    {
        const char* id;
        const char* value;
    };
    const std::vector<Case> cases { { "amount", "nan" }, { "amount", "inf" }, { "amount", "7" }, { "decay", "loud" } };

    ScopedEnvironment noJack { "JACK_DEFAULT_SERVER", "solvane-unit-tests-no-server" };
    juce::PropertySet settings;
    ProbeHolder holder { settings };
    // No usingProbe() here, so the holder still has the product's processor.
    auto* product = dynamic_cast<SolvaneProcessor*> (holder.processor.get());
    ASSERT_NE (product, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = " + c.value);
        auto xml = validStateXml();
        const std::string param = std::string ("<PARAM id=\"") + c.id + "\" value=\"";
        // Rewrites every match: <PARAM id="amount" value="0.5"/> becomes <X id="amount"
        // value="nan"/>. The closing "/>" is left in place, and the new text no longer matches
        // param, so searching again from the same position moves on.
        for (auto at = xml.find (param); at != std::string::npos; at = xml.find (param, at))
            xml.replace (at, xml.find ("/>", at) - at, std::string ("<X id=\"") + c.id + "\" value=\"" + c.value + "\"");
        const auto bytes = binaryXml (xml);
        settings.setValue ("filterState", juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());

        holder.reloadPluginState();
        pump();
        auto* p = product->apvts.getParameter (c.id);
        // All four cases expect the default, including the plain number 7.
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());

        holder.savePluginState(); // as at quit
        juce::MemoryBlock stored;
        ASSERT_TRUE (stored.fromBase64Encoding (settings.getValue ("filterState")));
        // An empty string means no problem was found.
        EXPECT_EQ (problemInSaved (stored, product->apvts), juce::String());
    }
}

TEST_F (HolderState, LastFileFallsBackToDocuments)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (holder.getLastFile(), documents);
    // An empty entry counts the same as an absent one.
    settings.setValue ("lastStateFile", "");
    EXPECT_EQ (holder.getLastFile(), documents);
    settings.setValue ("lastStateFile", "/tmp/solvane-state.bin");
    EXPECT_EQ (holder.getLastFile(), juce::File ("/tmp/solvane-state.bin"));
}
} // namespace
} // namespace solvane::tests
