// Runs the real standalone program against the running JACK server (jackd with the dummy
// driver in tests and CI), once without a display and once in a window under Xvfb: it must
// process audio, save the plug-in state on SIGTERM, and restore that state on the next start.
#include "ProgramRuns.h"

#include <functional>

namespace solvane::tests
{
namespace
{

class ProgramRuns : public ProgramRunFixture, public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (GetParam()); }
};

TEST_P (ProgramRuns, PlaysAndKeepsItsStateAcrossStarts)
{
    const bool withWindow = GetParam();
    ScratchHome home;
    const auto seed = seedState();
    writeStartSettings (home, seed);

    playAndQuit (home, withWindow, SIGTERM, withWindow);
    if (HasFatalFailure())
        return;
    const auto first = readSaved (home);
    ASSERT_TRUE (first.found);

    // "filterState" is the Base64 of the processor's state, and that state is the seed as
    // the processor restored it.
    EXPECT_EQ (first.filterStateText, first.filterState.toBase64Encoding());
    EXPECT_EQ (first.filterState, restoredAndSaved (seed));
    EXPECT_EQ (first.hasWindowPosition, withWindow);

    // And it is not simply the defaults (the seed moved every parameter).
    std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
    if (! fresh->getParameters().isEmpty())
    {
        EXPECT_NE (first.filterState, saved (*fresh));
    }

    // The next start restores what the last one saved, and saves it again unchanged (this
    // time stopped as by Ctrl+C in a terminal).
    playAndQuit (home, withWindow, SIGINT);
    if (HasFatalFailure())
        return;
    const auto second = readSaved (home);
    EXPECT_EQ (second.filterState, first.filterState);
}

class TwoPrograms : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (false); }
};

// Two instances started on one settings file both play and both save into it at quit; the
// file stays whole.
TEST_F (TwoPrograms, ShareTheSettingsFile)
{
    ScratchHome home;
    const auto seed = seedState();
    writeStartSettings (home, seed);

    auto before = listener.programClients();
    ProgramRun first (home, false);
    ASSERT_FALSE (listener.waitForNewClient (before, 30s).empty());
    before = listener.programClients();
    ProgramRun second (home, false);
    ASSERT_FALSE (listener.waitForNewClient (before, 30s).empty());

    ASSERT_EQ (kill (first.launcher(), SIGTERM), 0);
    ASSERT_EQ (kill (second.launcher(), SIGTERM), 0);
    EXPECT_EQ (first.waitForExit (30s), 0);
    EXPECT_EQ (second.waitForExit (30s), 0);

    const auto xml = juce::XmlDocument::parse (home.settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_EQ (readSaved (home).filterState, restoredAndSaved (seed));
}

class DamagedSettings : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (false); }

    // Starts the program headless with its standard error in `errors`, and stops it with SIGTERM
    // once it shows its JACK ports.
    void startAndStop (const ScratchHome& home, const juce::File& errors)
    {
        const auto before = listener.programClients();
        ProgramRun run (home, false, errors);
        ASSERT_FALSE (listener.waitForNewClient (before, 30s).empty()) << "the program did not start";
        ASSERT_EQ (kill (run.launcher(), SIGTERM), 0);
        EXPECT_EQ (run.waitForExit (30s), 0);
    }
};

// A settings file the program cannot read is kept beside it, with one line on standard
// error, and the program starts (and saves) fresh settings instead of silently replacing it.
TEST_F (DamagedSettings, AreKeptAsABackup)
{
    ScratchHome valid;
    writeStartSettings (valid, seedState());
    const auto whole = valid.settingsFile().loadFileAsString().toStdString();

    std::string deep = "<?xml version=\"1.0\"?><PROPERTIES>";
    for (int i = 0; i < 20000; ++i)
        deep += "<VALUE>";
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases {
        { "garbage", std::string ("\x13\x37 not settings \xff\xfe", 18) },
        { "truncated", whole.substr (0, whole.size() / 2) },
        { "wrong root", "<?xml version=\"1.0\"?><SETTINGS><VALUE name=\"a\" val=\"b\"/></SETTINGS>" },
        { "nested 20,000 deep", deep },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchHome home;
        home.config().createDirectory();
        ASSERT_TRUE (home.settingsFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto errors = home.dir.getChildFile ("stderr.txt");
        startAndStop (home, errors);
        if (HasFatalFailure())
            return;
        juce::MemoryBlock kept;
        ASSERT_TRUE (home.config().getChildFile ("Solvane.settings.unreadable").loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        const auto xml = juce::XmlDocument::parse (home.settingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));

        EXPECT_EQ (linesContaining (errors, "Solvane.settings.unreadable"), 1) << errors.loadFileAsString();
    }
}

// A settings folder that is a file: the settings can't be written, which is said once.
TEST_F (DamagedSettings, AnUnwritableSettingsFileIsReportedOnce)
{
    ScratchHome home;
    ASSERT_TRUE (home.config().replaceWithText ("not a folder"));
    const auto errors = home.dir.getChildFile ("stderr.txt");
    startAndStop (home, errors);
    EXPECT_EQ (linesContaining (errors, "can't be written"), 1) << errors.loadFileAsString();
}

// A saved state whose values are no numbers lands with defaults: the program plays, quits on
// SIGTERM and saves finite values.
TEST_F (DamagedSettings, NonFiniteValuesInTheSavedStateLandAsDefaults)
{
    ScratchHome home;
    const auto seed = seedState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (seed.getData(), (int) seed.getSize());
    ASSERT_NE (xml, nullptr);
    // Every "value" of every parameter anywhere in the tree.
    int changed = 0;
    std::function<void (juce::XmlElement&)> spoil = [&] (juce::XmlElement& node)
    {
        if (node.hasTagName ("PARAM"))
            node.setAttribute ("value", changed++ % 2 == 0 ? "nan" : "inf");
        for (auto* child : node.getChildIterator())
            spoil (*child);
    };
    spoil (*xml);
    ASSERT_GT (changed, 10);
    juce::MemoryBlock spoilt;
    juce::AudioProcessor::copyXmlToBinary (*xml, spoilt);
    writeStartSettings (home, spoilt);

    playAndQuit (home, false, SIGTERM);
    if (HasFatalFailure())
        return;
    const auto saved = readSaved (home);
    ASSERT_TRUE (saved.found);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.filterState.getData()), (int) saved.filterState.getSize());
    EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
}

INSTANTIATE_TEST_SUITE_P (Display, ProgramRuns, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& info)
                          { return info.param ? "Window" : "Headless"; });
} // namespace
} // namespace solvane::tests
