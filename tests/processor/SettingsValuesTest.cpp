// Values of a settings file that JUCE would read as XML go through the state guard first: a
// refused one is dropped with one line on standard error, the rest of the file is kept.
#include "processor/SettingsFileGuard.h"
#include "processor/SharedPropertiesFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace solvane::tests
{
namespace
{
// Counts line ends, so a message counts once when it closes with a newline.
int linesIn (const std::string& text) { return (int) std::count (text.begin(), text.end(), '\n'); }

juce::String repeated (const char* text, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += text;
    return juce::String (s);
}
} // namespace

TEST (SettingsValues, RefusedXmlValuesAreDroppedAndTheRestKept)
{
    // The "spaced deep" value shows that leading blanks do not hide XML from the check. The "wide"
    // one is not nested at all and is refused for its 17 attributes on one element.
    const struct
    {
        const char* key;
        juce::String value;
        bool kept;
    } cases[] = {
        { "audioSetup", "<DEVICESETUP deviceType=\"JACK\"><MIDIINPUT name=\"a\"/></DEVICESETUP>", true },
        { "filterState", "6.AbC+.9z", true },
        { "lastStateFile", "/home/me/a<b c<d", true }, // no XML: JUCE never parses it as XML
        { "windowX", "12", true },
        { "deep", repeated ("<a>", 60000), false },
        { "declaration", "<!DOCTYPE x [<!ENTITY e \"ee\">]><x>&e;</x>", false },
        { "spaced deep", "  \n" + repeated ("<a>", 1000), false },
        { "wide", "<e" + repeated (" a=\"1\"", 17) + "/>", false },
    };
    juce::StringPairArray values;
    for (const auto& c : cases)
        values.set (c.key, c.value);

    // Captures around this one call, so the line count below covers nothing but its messages.
    testing::internal::CaptureStderr();
    solvane::settings_file::dropRefusedValues (values, juce::File ("/somewhere/Solvane.settings"));
    const auto said = testing::internal::GetCapturedStderr();

    int refused = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_EQ (values.containsKey (c.key), c.kept);
        if (c.kept)
        {
            // A kept value must come through unchanged, stray angle brackets included.
            EXPECT_EQ (values[c.key], c.value);
        }
        else
        {
            ++refused;
            EXPECT_NE (said.find (std::string ("\"") + c.key + "\" in the settings file /somewhere/Solvane.settings"), std::string::npos) << said;
        }
    }
    // Four of the eight values are refused, so four lines are expected: one for each dropped value
    // and none for a kept one.
    EXPECT_EQ (linesIn (said), refused) << said;
}

TEST (SettingsValues, TheSharedFileDropsAValueJucesReaderCannotSurviveAndSavesTheRest)
{
    // A file that passes the check of its own markup, with a value that is escaped XML nested
    // 2,000 deep; JUCE would parse it when the file is saved.
    const juce::TemporaryFile temp (".settings");
    // Each repeat holds two escapes, so the value carries 4,000 of them and unescapes to 2,000
    // nested tags.
    const auto deep = repeated ("&lt;a&gt;", 2000);
    ASSERT_TRUE (temp.getFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                                 "<VALUE name=\"zoom\" val=\"1.5\"/><VALUE name=\"junk\" val=\""
                                                 + deep + "\"/></PROPERTIES>\n"));
    // The file's own markup is just two levels deep, so this check has to pass. That leaves it to
    // the check of the single values to catch "junk".
    ASSERT_TRUE (solvane::settings_file::safeToParse (temp.getFile()));

    const juce::ScopedJuceInitialiser_GUI juce;
    // The process id keeps test programs that run at the same time from sharing one lock.
    const auto lockName = "SolvaneSettingsValuesTest." + juce::String (::getpid());
    juce::InterProcessLock lock (lockName);
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = &lock;

    testing::internal::CaptureStderr();
    {
        // The scope ends before the output is collected, so messages from the save and from
        // destruction are counted too.
        solvane::SharedPropertiesFile file (temp.getFile(), o);
        EXPECT_FALSE (file.containsKey ("junk"));
        file.setValue ("scale", 2);
        EXPECT_TRUE (file.saveShared());
    }
    const auto said = testing::internal::GetCapturedStderr();
    // On Linux JUCE backs an InterProcessLock with a file of that name in one of these folders and
    // leaves it there, so the test removes it.
    juce::File (juce::File ("/var/tmp").isDirectory() ? "/var/tmp" : "/tmp").getChildFile (lockName).deleteFile();
    // One line in total, over both the opening and the save.
    EXPECT_EQ (linesIn (said), 1) << said;
    EXPECT_NE (said.find ("\"junk\""), std::string::npos) << said;

    // Reads back with JUCE's plain class, which drops nothing, so a "junk" value still on disk
    // would show here.
    juce::PropertiesFile::Options plain;
    plain.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::PropertiesFile written (temp.getFile(), plain);
    EXPECT_EQ (written.getValue ("zoom"), "1.5");
    EXPECT_EQ (written.getValue ("scale"), "2");
    EXPECT_FALSE (written.containsKey ("junk"));
}

TEST (SettingsValues, FilesBeyondWhatARealOneHoldsAreNotParsed)
{
    using solvane::settings_file::kMaxBytes;
    using solvane::settings_file::kMaxEscapes;
    const std::string head = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\" val=\"";
    const std::string tail = "\"/></PROPERTIES>";
    // The size is that of the whole file. The head has 54 characters and the tail 16, so a size of
    // 1,000 gets 930 of filler. A size below 70 would wrap around in the unsigned subtraction.
    const auto padded = [&] (juce::int64 size)
    { return head + std::string ((size_t) size - head.size() - tail.size(), 'x') + tail; };
    // One "&amp;" is one escape of five bytes. At the bound the file must still fit the size
    // limit, or the third case would fail for the wrong reason.
    const auto escaped = [&] (int escapes)
    {
        std::string body;
        for (int i = 0; i < escapes; ++i)
            body += "&amp;";
        return head + body + tail;
    };
    const struct
    {
        const char* what;
        std::string bytes;
        bool safe;
    } cases[] = {
        { "at the size bound", padded (kMaxBytes), true },
        { "a byte over it", padded (kMaxBytes + 1), false },
        { "at the bound of escapes", escaped (kMaxEscapes), true },
        { "an escape more", escaped (kMaxEscapes + 1), false },
    };
    for (const auto& c : cases)
    {
        const juce::TemporaryFile temp (".settings");
        ASSERT_TRUE (temp.getFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (solvane::settings_file::safeToParse (temp.getFile()), c.safe) << c.what;
        // Both functions are held to the same bounds, so a file that one accepts and the other
        // refuses fails here.
        EXPECT_EQ (solvane::settings_file::readable (temp.getFile()), c.safe) << c.what;
    }
}
} // namespace solvane::tests
