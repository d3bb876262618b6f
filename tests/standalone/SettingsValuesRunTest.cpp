// The real program on a settings file with a value that JUCE's reader cannot survive, on one
// larger than a real one, and on an audio set-up with numbers no device takes: it starts,
// plays and quits in order, says so in one line on standard error, and keeps what it can.
#include "ProgramRuns.h"

namespace solvane::tests
{
namespace
{
class SettingsValuesRuns : public ProgramRunFixture, public testing::Test
{
protected:
    void SetUp() override { SOLVANE_SKIP_UNLESS_RUNNABLE (false); }
};

// The start settings with one more value, written as escaped text the way JUCE writes a value
// that is no XML element.
void addEscapedValue (const ScratchHome& home, const char* key, const std::string& escaped)
{
    auto text = home.settingsFile().loadFileAsString().toStdString();
    const auto end = text.rfind ("</PROPERTIES>");
    ASSERT_NE (end, std::string::npos);
    text.insert (end, std::string ("  <VALUE name=\"") + key + "\" val=\"" + escaped + "\"/>\n");
    ASSERT_TRUE (home.settingsFile().replaceWithData (text.data(), text.size()));
}
} // namespace

TEST_F (SettingsValuesRuns, RefusedValuesAndFilesAreSaidOnceAndTheProgramPlays)
{
    std::string deep, large;
    for (int i = 0; i < 5000; ++i)
        deep += "&lt;a&gt;"; // an audio set-up nested 5,000 deep
    large.assign (2 * 1024 * 1024, 'x');
    const std::string badNumbers = "&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; "
                                   "audioInputDeviceName=&quot;system&quot; audioDeviceRate=&quot;nan&quot; "
                                   "audioDeviceBufferSize=&quot;-5&quot; audioDeviceInChans=&quot;two&quot;/&gt;";
    const struct
    {
        const char* what;
        const char* key;
        const std::string& value;
        bool setAside;
        const char* said;
    } cases[] = {
        { "an audio set-up nested 5,000 deep", "audioSetup", deep, false, "\"audioSetup\"" },
        { "a file over 2 MiB", "padding", large, true, "Solvane.settings.unreadable" },
        { "an audio set-up with bad numbers", "audioSetup", badNumbers, false, "the default device is used" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchHome home;
        const auto seed = seedState();
        writeStartSettings (home, seed);
        addEscapedValue (home, c.key, c.value);
        if (HasFatalFailure())
            return;

        const auto errors = home.dir.getChildFile ("stderr.txt");
        {
            const auto before = listener.programClients();
            ProgramRun run (home, false, errors);
            const auto program = listener.waitForNewClient (before, 30s);
            ASSERT_FALSE (program.empty()) << "the program did not start: " << errors.loadFileAsString();
            ASSERT_TRUE (listener.connectTo (program));
            if (! c.setAside) // fresh settings start with the input muted
            {
                EXPECT_GT (listener.waitForSound (15s), 1.0e-3) << "no sound came out of the program";
            }
            ASSERT_EQ (kill (run.launcher(), SIGTERM), 0);
            EXPECT_EQ (run.waitForExit (30s), 0);
        }

        EXPECT_EQ (linesContaining (errors, c.said), 1) << errors.loadFileAsString();
        EXPECT_EQ (home.config().getChildFile ("Solvane.settings.unreadable").existsAsFile(), c.setAside);
        const auto saved = readSaved (home);
        ASSERT_TRUE (saved.found);
        if (! c.setAside)
        {
            EXPECT_EQ (saved.filterState, restoredAndSaved (seed)); // the rest of the file was kept
        }
    }
}
} // namespace solvane::tests
