#include "EditorFixture.h"

#include "processor/Settings.h"

namespace solvane::tests
{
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
