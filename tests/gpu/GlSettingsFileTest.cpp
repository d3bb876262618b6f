// GL.settings as another process, a crash or a damaged disk may leave it: what JUCE's reader
// cannot survive, or is no settings file, is set aside, and a value refused as XML is dropped,
// each with one line on standard error, when the guard is built and at every reload; the guard
// works on with what is left, and its saves write a readable file.
#include "processor/SettingsFileGuard.h"
#include "sky/GlGuard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
std::string repeated (const char* text, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += text;
    return s;
}

int linesIn (const std::string& text) { return (int) std::count (text.begin(), text.end(), '\n'); }

std::string settingsWith (const std::string& junk)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"healthyRenderer\" val=\"Mesa X\"/>"
           "<VALUE name=\"junk\" val=\""
           + junk + "\"/></PROPERTIES>\n";
}

struct Damage
{
    const char* what;
    std::string bytes;
    bool setAside; // else only the value "junk" is dropped
};

const std::vector<Damage>& damages()
{
    static const std::vector<Damage> kDamages {
        // JUCE reads the value as XML when it saves, and copies it for every escape when it reads.
        { "a value of escaped XML nested 60,000 deep", settingsWith (repeated ("&lt;a&gt;", 60000)), true },
        { "markup nested 100,000 deep", "<PROPERTIES>" + repeated ("<VALUE>", 100000), true },
        { "another root", "<OTHER><VALUE name=\"mode\" val=\"off\"/></OTHER>", true },
        { "no XML", "not a settings file", true },
        { "a value of escaped XML nested 2,000 deep", settingsWith (repeated ("&lt;a&gt;", 2000)), false },
        { "a value with a markup declaration", settingsWith ("&lt;!DOCTYPE x [&lt;!ENTITY e &quot;e&quot;&gt;]&gt;&lt;x&gt;&amp;e;&lt;/x&gt;"), false },
    };
    return kDamages;
}

struct GlSettingsFile : ::testing::Test
{
    juce::TemporaryFile tmp;
    juce::File dir = tmp.getFile();
    juce::File file = dir.getChildFile ("GL.settings");
    juce::File backup = dir.getChildFile ("GL.settings.unreadable");

    GlSettingsFile() { dir.createDirectory(); }
    ~GlSettingsFile() override { dir.deleteRecursively(); }

    GlGuard::Options options() const { return { "Pellomar", "Solvane", "0.1.4", dir, 3, 3000 }; }

    void damage (const Damage& d) const { ASSERT_TRUE (file.replaceWithData (d.bytes.data(), d.bytes.size())); }

    // What the guard left: the damage set aside or the value dropped, the rest kept, and after a
    // save of its own a file that reads as settings.
    void expectHandled (const Damage& d, GlGuard& guard, const std::string& said) const
    {
        EXPECT_EQ (linesIn (said), 1) << said;
        EXPECT_EQ (backup.existsAsFile(), d.setAside);
        if (d.setAside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (backup.loadFileAsData (kept));
            EXPECT_TRUE (kept == juce::MemoryBlock (d.bytes.data(), d.bytes.size()));
            EXPECT_NE (said.find ("GL.settings"), std::string::npos) << said;
        }
        else
        {
            EXPECT_NE (said.find ("\"junk\""), std::string::npos) << said;
            EXPECT_EQ (guard.settingsFile().getValue ("healthyRenderer"), "Mesa X");
        }
        EXPECT_FALSE (guard.settingsFile().containsKey ("junk"));

        guard.setMode (GlMode::off);
        EXPECT_EQ (guard.storedMode(), GlMode::off);
        EXPECT_FALSE (guard.mayUseGl());
        ASSERT_TRUE (solvane::settings_file::readable (file));
        juce::PropertiesFile::Options o;
        o.doNotSave = true;
        const juce::PropertiesFile onDisk (file, o);
        EXPECT_EQ (onDisk.getValue ("mode"), "off");
        EXPECT_FALSE (onDisk.containsKey ("junk"));
        EXPECT_EQ (onDisk.getValue ("healthyRenderer"), d.setAside ? "" : "Mesa X");
    }

    void reset() const
    {
        file.deleteFile();
        backup.deleteFile();
    }
};
} // namespace

TEST_F (GlSettingsFile, DamageFoundWhenTheGuardIsBuilt)
{
    for (const auto& d : damages())
    {
        SCOPED_TRACE (d.what);
        reset();
        damage (d);
        testing::internal::CaptureStderr();
        GlGuard guard (options());
        const auto said = testing::internal::GetCapturedStderr();
        EXPECT_EQ (guard.storedMode(), GlMode::automatic);
        EXPECT_TRUE (guard.mayUseGl());
        expectHandled (d, guard, said);
    }
}

TEST_F (GlSettingsFile, DamageFoundWhenTheGuardReadsTheFileAgain)
{
    for (const auto& d : damages())
    {
        SCOPED_TRACE (d.what);
        reset();
        GlGuard guard (options());
        guard.setMode (GlMode::live);
        damage (d); // as another process leaves it
        testing::internal::CaptureStderr();
        guard.reload();
        guard.reload(); // a value refused again is not said again
        const auto said = testing::internal::GetCapturedStderr();
        EXPECT_EQ (guard.storedMode(), GlMode::automatic);
        expectHandled (d, guard, said);
    }
}
} // namespace solvane::tests
