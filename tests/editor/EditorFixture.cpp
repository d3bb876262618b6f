#include "EditorFixture.h"

#include "processor/Settings.h"

#include <cstdlib>
#include <filesystem>

namespace solvane::tests
{
namespace
{
juce::File makeHome()
{
    char pattern[] = "/tmp/solvane-editor-tests-XXXXXX";
    const char* dir = mkdtemp (pattern);
    const juce::File home (dir != nullptr ? dir : "/tmp/solvane-editor-tests");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    std::atexit ([]
                 {
        std::error_code ignored;
        std::filesystem::remove_all (std::getenv ("HOME"), ignored); });
    return home;
}

// Set before main runs, ahead of anything that looks at the home folder.
const juce::File homeDir = makeHome();
} // namespace

juce::File scratchHome() { return homeDir; }

// Every test starts without stored keys (the settings stay in memory between processors).
EditorFixture::EditorFixture()
{
    store ({});
}

juce::File EditorFixture::settingsFile() { return Settings::location(); }

void EditorFixture::store (const juce::StringPairArray& keys)
{
    auto* file = processor->settings->file.get();
    ASSERT_NE (file, nullptr);
    file->clear();
    for (const auto& key : keys.getAllKeys())
        file->setValue (key, keys[key]);
    file->saveIfNeeded();
}

std::unique_ptr<SolvaneEditor> EditorFixture::open()
{
    return std::make_unique<SolvaneEditor> (*processor);
}

double EditorFixture::storedZoom()
{
    auto* file = processor->settings->file.get();
    return file != nullptr && file->containsKey ("zoom") ? file->getDoubleValue ("zoom") : -1.0;
}
} // namespace solvane::tests
