// What a restore does with hostile or damaged state bytes, and when a restore is heard.
#include "ProcessorFixture.h"
#include "support/StateMutator.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace solvane::tests
{
namespace
{
using solvane::SolvaneProcessor;
using solvane::Workspace;

// The length comes from the string rather than from a terminator, so zero bytes inside a binary
// state survive the copy.
juce::MemoryBlock blobOf (const std::string& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()); }

juce::MemoryBlock xmlBlob (const std::string& xml) { return blobOf (binaryXml (xml)); }

// Every parameter of the processor is finite and within its range.
::testing::AssertionResult allParametersSane (SolvaneProcessor& p)
{
    // Parameters that are not ranged have no range to compare with and are passed over.
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            // getValue gives the normalised 0 to 1 position; the check is made in the parameter's
            // own units, the ones its range is given in.
            const float v = ranged->convertFrom0to1 (ranged->getValue());
            const auto range = ranged->getNormalisableRange();
            // The finite test can't be left to the range test: a NaN compares false with both ends
            // and would pass as in range.
            if (! std::isfinite (v) || v < range.start || v > range.end)
                return ::testing::AssertionFailure() << ranged->getParameterID() << " = " << v;
        }
    return ::testing::AssertionSuccess();
}

// The valid state with `value` written raw, without escaping, over the value of every element
// whose id is `id`, so the registers' copies are damaged along with the live one. It relies on
// `value` following `id` directly in the text; an id that isn't found gives the valid state back
// unchanged.
std::string withParam (const char* id, const std::string& value)
{
    auto xml = validStateXml();
    const auto key = std::string ("id=\"") + id + "\" value=\"";
    for (auto at = xml.find (key); at != std::string::npos; at = xml.find (key, at + 1))
    {
        const auto start = at + key.size();
        // The length replaced runs up to the closing quote, which stays: with value="120" three
        // characters go, and an empty replacement leaves value="".
        xml.replace (start, xml.find ('"', start) - start, value);
    }
    return xml;
}

// The valid state with `fragment` added to each of its parameter states (the live one and
// registers A and C), after their children or, with `first`, before them.
std::string withChildren (const std::string& fragment, bool first)
{
    auto xml = validStateXml();
    // The closing tag is matched with its bracket, so the root's own </SolvaneState> is not taken
    // for the end of a parameter state.
    const std::string key = first ? "presetIndex=\"1\">" : "</Solvane>";
    // The step covers key and fragment because inserting before a closing tag pushes that tag
    // along by the fragment's length. Stepping by the key alone would find the same tag again
    // whenever the fragment is longer than the key, and the loop would not end.
    for (auto at = xml.find (key); at != std::string::npos; at = xml.find (key, at + key.size() + fragment.size()))
        xml.insert (first ? at + key.size() : at, fragment);
    return xml;
}

// Well-formed XML with `depth` elements inside one another below the root, so depth is the only
// unusual thing about it: nested (2) holds <a><a></a></a>.
std::string nested (int depth)
{
    std::string s = "<SolvaneState version=\"1\" showVoiceB=\"1\">";
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s + "</SolvaneState>";
}

TEST_F (ProcessorFixture, HostileStatesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // In the first case the cut at 24 leaves \xe2, the lead byte of a three-byte sequence, as the
    // last byte. The second lacks the last byte of a four-byte sequence. \xc0\xb9 is the digit 9
    // (0x39) spread over two bytes, which UTF-8 forbids. In the last case the spaces alone make 16
    // MiB, so the state in front of them takes it over.
    const std::vector<Case> cases {
        { "24 bytes ending inside a UTF-8 sequence", blobOf (binaryXml ("<a>12345678</a>\xe2").substr (0, 24)) },
        { "truncated UTF-8 at the end of the text", xmlBlob (validStateXml() + "\xf0\x9f\x98") },
        { "an overlong form", xmlBlob (withParam ("decay", "\xc0\xb9")) },
        { "depth 100", xmlBlob (nested (100)) },
        { "depth 10,000", xmlBlob (nested (10000)) },
        { "entities in a DOCTYPE", xmlBlob ("<!DOCTYPE s [<!ENTITY x \"&x;\">]><SolvaneState showVoiceB=\"&x;\"/>") },
        { "over 16 MiB", xmlBlob (validStateXml() + std::string (16 * 1024 * 1024, ' ')) },
    };

    // Decay is moved off its default of 4, so a refusal that reset the parameters would show in
    // the comparison as well.
    set ("decay", 7.0f);
    proc->workspace.showDuck = false;
    const auto before = treeOf (saved (*proc));
    // Compared exactly, to catch a refused restore that counts as a change even though the saved
    // tree comes out the same.
    const int revision = proc->workspace.revision.load();
    for (const auto& c : cases)
    {
        // All cases run on the one processor, so `before` and `revision` hold for a later case
        // only while the earlier ones changed nothing; after a first failure the following ones
        // may be its echo.
        for (bool fromHost : { false, true })
        {
            // Starts as the opposite of what is expected, so the check can't pass on a value the
            // restore never wrote.
            auto result = Workspace::Restore::kAccepted;
            auto restore = [&]
            { result = proc->workspace.restore (c.bytes.getData(), (int) c.bytes.getSize()); };
            if (fromHost)
                std::thread (restore).join();
            else
                restore();
            // Work the restore may have posted to the message thread has to run first, or a late
            // change would slip past the checks below.
            pump();
            EXPECT_EQ (result, Workspace::Restore::kUnreadable) << c.what;
            EXPECT_TRUE (treeOf (saved (*proc)).isEquivalentTo (before)) << c.what;
            EXPECT_EQ (proc->workspace.revision.load(), revision) << c.what;
        }
    }
}

TEST_F (ProcessorFixture, ValuesThatAreNoFiniteNumberInRangeLandAsTheDefault)
{
    struct Case
    {
        const char* id;
        const char* text;
    };
    // 1e39 is a finite double but above the largest float (about 3.4e38), so it turns infinite on
    // the way to a parameter. Finite values out of range are expected at the default too, not at
    // the nearest end: tone 50000 lands at tone's default.
    const std::vector<Case> cases { { "decay", "nan" }, { "decay", "inf" }, { "mix", "-inf" }, { "tone", "1e39" }, { "tone", "50000" }, { "amount", "-3" }, { "interval", "99" }, { "predelay", "" }, { "voiceb", "nan" }, { "freeze", "inf" } };
    for (const auto& c : cases)
    {
        for (bool fromHost : { false, true })
        {
            SolvaneProcessor target;
            const auto bytes = xmlBlob (withParam (c.id, c.text));
            auto restore = [&]
            { target.setStateInformation (bytes.getData(), (int) bytes.getSize()); };
            if (fromHost)
                std::thread (restore).join();
            else
                restore();
            pump();

            auto* p = target.apvts.getParameter (c.id);
            EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1e-6f) << c.id << " = " << c.text;
            EXPECT_TRUE (allParametersSane (target)) << c.text;
            // Predelay is the control: the valid state's 120 must arrive while another value is
            // damaged, which shows that the state was accepted and only the bad value replaced.
            // When predelay itself is the damaged one, its default 0 is expected.
            EXPECT_FLOAT_EQ (get (target, "predelay"), std::strcmp (c.id, "predelay") == 0 ? 0.0f : 120.0f);

            // The registers are cleaned as well: register A holds the same damaged values.
            target.workspace.history.switchTo (0);
            EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1e-6f) << c.id << " = " << c.text << " in register A";
            const auto again = saved (target).toString();
            EXPECT_FALSE (again.containsIgnoreCase ("nan") || again.containsIgnoreCase ("inf")) << c.text;
        }
    }
}

TEST_F (ProcessorFixture, ValuesGivenByChildrenOfAnyTypeLandInRangeAndAreSavedClean)
{
    // The parameter tree reads a parameter's value from any child of its state that carries
    // the parameter's id (the last such child wins); "X" and "Param" are no types it writes.
    // The valid state gives "predelay" 120 and "voiceb" 3; the rest are the defaults.
    struct Case
    {
        const char* what;
        const char* fragment;
        bool first; // before the PARAM children instead of after them
        const char* id;
        float expected;
    };
    // A damaged last child gives the default, not the earlier valid value: predelay becomes 0
    // although its PARAM says 120. Placed before the PARAM, the same child loses to it and 120
    // stays.
    const std::vector<Case> cases {
        { "nan", "<X id=\"predelay\" value=\"nan\"/>", false, "predelay", 0.0f },
        { "inf", "<Param id=\"voiceb\" value=\"inf\"/>", false, "voiceb", 0.0f },
        { "-inf", "<X id=\"mix\" value=\"-inf\"/>", false, "mix", 35.0f },
        { "a float's inf", "<X id=\"amount\" value=\"1e39\"/>", false, "amount", 0.6f },
        { "above the range", "<X id=\"tone\" value=\"50000\"/>", false, "tone", 8890.0f },
        { "below the range", "<X id=\"decay\" value=\"-3\"/>", false, "decay", 4.0f },
        { "text", "<X id=\"decay\" value=\"loud\"/>", false, "decay", 4.0f },
        { "two damaged ones", "<X id=\"predelay\" value=\"nan\"/><X id=\"predelay\" value=\"1e39\"/>", false, "predelay", 0.0f },
        { "a damaged one before the PARAM", "<X id=\"predelay\" value=\"nan\"/>", true, "predelay", 120.0f },
        { "no value: the default", "<X id=\"predelay\"/>", false, "predelay", 0.0f },
        { "a valid value", "<X id=\"predelay\" value=\"60\"/>", false, "predelay", 60.0f },
        { "nested in another child", "<Group><X id=\"amount\" value=\"nan\"/></Group>", false, "amount", 0.6f },
        { "nested in a PARAM", "<PARAM id=\"bloom\" value=\"0\"><PARAM id=\"tone\" value=\"nan\"/></PARAM>", false, "tone", 8890.0f },
    };
    for (const auto& c : cases)
    {
        for (bool fromHost : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (fromHost ? ", from a host thread" : ""));
            SolvaneProcessor target;
            const auto bytes = xmlBlob (withChildren (c.fragment, c.first));
            if (fromHost)
            {
                std::thread ([&]
                             { target.setStateInformation (bytes.getData(), (int) bytes.getSize()); })
                    .join();
                // In effect before the landing, and the same value as after it.
                EXPECT_FLOAT_EQ (get (target, c.id), c.expected) << "before the landing";
            }
            else
            {
                target.setStateInformation (bytes.getData(), (int) bytes.getSize());
            }
            pump();

            EXPECT_FLOAT_EQ (get (target, c.id), c.expected);
            EXPECT_TRUE (allParametersSane (target));
            EXPECT_EQ (problemInSaved (saved (target), target.apvts), juce::String());

            // Registers A and C hold the same state.
            for (int r : { 0, 2 })
            {
                // Switching makes the register's stored state the live one, so the parameters then
                // show what the restore left in that register.
                target.workspace.history.switchTo (r);
                EXPECT_FLOAT_EQ (get (target, c.id), c.expected) << "register " << r;
                EXPECT_TRUE (allParametersSane (target)) << "register " << r;
            }
            EXPECT_EQ (problemInSaved (saved (target), target.apvts), juce::String());
        }
    }
}

TEST_F (ProcessorFixture, ATreeGivenToARegisterReachesTheParametersInRange)
{
    // This tree goes straight to the history and never passes through setStateInformation, so the
    // values have to be put right on the way from register to parameters.
    const auto damaged = juce::ValueTree::fromXml ("<Solvane><X id=\"predelay\" value=\"nan\"/><X id=\"tone\" value=\"1e6\"/></Solvane>");
    auto& history = proc->workspace.history;
    auto expectDefaults = [&] (const char* how)
    {
        EXPECT_FLOAT_EQ (get ("predelay"), 0.0f) << how;
        EXPECT_FLOAT_EQ (get ("tone"), 8890.0f) << how;
        EXPECT_TRUE (allParametersSane (*proc)) << how;
    };

    set ("predelay", 50.0f);
    set ("tone", 3000.0f);
    history.applyEditImpl (history.active, damaged, tarnwick::appkit::CompareHistory::Reason::applied, "edit");
    expectDefaults ("the active register");

    // The first half left both parameters at their defaults; without moving them away again the
    // second half would pass even if nothing were applied.
    set ("predelay", 50.0f);
    set ("tone", 3000.0f);
    // Register 2 is not the active one here, so its tree reaches the parameters only with the
    // switch that follows.
    history.applyEditImpl (2, damaged, tarnwick::appkit::CompareHistory::Reason::applied, "edit");
    history.switchTo (2);
    expectDefaults ("another register, switched to");
}

TEST_F (ProcessorFixture, ARestoreFromAHostThreadIsHeardFromTheNextBlock)
{
    SolvaneProcessor source;
    for (auto [id, v] : { std::pair { "decay", 9.0f }, { "interval", 3.0f }, { "mix", 80.0f }, { "predelay", 60.0f }, { "tone", 3000.0f } })
        set (source, id, v);
    source.workspace.pro = true;
    source.bypass->setValueNotifyingHost (0.0f);
    const auto bytes = saved (source);

    auto render = [] (SolvaneProcessor& p)
    {
        // Eight blocks of 512 make 4096 samples a channel; processBlock works in place, so each
        // block is refilled before the call and copied out after it.
        juce::AudioBuffer<float> out (2, 512 * 8), block (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 8; ++b)
        {
            fill (block, b + 1);
            p.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * 512, block, c, 0, 512);
        }
        return out;
    };

    SolvaneProcessor onMessageThread, onHostThread;
    // Both are prepared before the restore, so the state arrives at a processor that is ready to
    // play and not ahead of its set-up.
    for (auto* p : { &onMessageThread, &onHostThread })
        p->prepareToPlay (48000.0, 512);
    onMessageThread.setStateInformation (bytes.getData(), (int) bytes.getSize());
    std::thread ([&]
                 { onHostThread.setStateInformation (bytes.getData(), (int) bytes.getSize()); })
        .join();
    // No message-thread turn between the restore and the render.
    const auto expected = render (onMessageThread);
    const auto heard = render (onHostThread);
    // The bytes are compared, without a tolerance: a value that arrived late or was smoothed in
    // differently would change at least some samples.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (expected.getReadPointer (c), heard.getReadPointer (c), sizeof (float) * 512 * 8), 0) << c;
}

TEST_F (ProcessorFixture, MutatedStatesLeaveEveryParameterSane)
{
    set ("decay", 6.0f);
    proc->workspace.history.switchTo (2);
    set ("predelay", 80.0f);
    const auto good = saved (*proc);
    // Built with an explicit size, since the binary state may hold zero bytes.
    const std::string valid (static_cast<const char*> (good.getData()), good.getSize());

    StateMutator mutator (3);
    // One target takes all the mutants, so each restore lands on whatever the one before left.
    // Whether a mutant is accepted or refused is not checked, only that the parameters stay in
    // range.
    SolvaneProcessor target;
    for (int i = 0; i < 1500; ++i)
    {
        // Each mutant is made from the valid state, not from the previous mutant, so damage does
        // not pile up.
        const auto bytes = blobOf (mutator.mutate (valid));
        target.setStateInformation (bytes.getData(), (int) bytes.getSize());
        ASSERT_TRUE (allParametersSane (target)) << "case " << i;
        // Every 50th case, 30 times in all, the four registers are walked through and the waiting
        // messages delivered; in between, messages from up to 50 restores gather, as with a host
        // that restores faster than the message thread turns.
        if (i % 50 == 0)
        {
            for (int r = 0; r < 4; ++r)
            {
                target.workspace.history.switchTo (r);
                ASSERT_TRUE (allParametersSane (target)) << "case " << i << " register " << r;
            }
            pump();
        }
    }
}
} // namespace
} // namespace solvane::tests
