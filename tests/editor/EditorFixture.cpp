#include "EditorFixture.h"

#include "processor/Settings.h"

#include <cstdlib>

namespace solvane::tests
{
namespace
{
// The face is tested without a screen, wherever the program runs: with no display the room
// it fits into is unknown, so its sizes are the design's and not those of a screen that a
// DISPLAY happens to name (the real program's runs under Xvfb test the fitting). Done before
// main, ahead of JUCE's first look at the display.
[[maybe_unused]] const bool kNoScreen = []
{
    unsetenv ("DISPLAY");
    unsetenv ("WAYLAND_DISPLAY");
    return true;
}();
} // namespace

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
