#include "standalone/SettingsCheck.h"

#include "standalone/StateBlob.h"

#include <atomic>
#include <iostream>

namespace juce::settings_check
{
namespace
{
// The settings hold the plug-in state as Base64 text, a third larger than the state itself.
constexpr int64 kMaxSettingsBytes = 2 * state_blob::kMaxBytes;

bool readable (const File& file)
{
    MemoryBlock data;

    if (! state_blob::readFile (file, data, kMaxSettingsBytes))
        return false;

    // Checked before JUCE's reader sees it: a deeply nested file would overflow its stack.
    const auto* text = static_cast<const char*> (data.getData());

    if (solvane::guard::checkXml (text, data.getSize(), (size_t) kMaxSettingsBytes) != solvane::guard::Verdict::kOk)
        return false;

    const auto xml = parseXML (String::fromUTF8 (text, (int) data.getSize()));
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}
} // namespace

bool setAsideIfUnreadable (const File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0 || readable (file))
        return false;

    auto backup = file.getSiblingFile (file.getFileName() + ".unreadable");

    if (backup.exists())
        backup = backup.getNonexistentSibling (false);

    if (! file.moveFileTo (backup))
    {
        std::cerr << "Solvane: the settings file " << file.getFullPathName() << " is unreadable and could not be set aside; "
                  << "it will be replaced when settings are saved\n";
        return false;
    }

    std::cerr << "Solvane: the settings file " << file.getFullPathName() << " was unreadable; it is kept as "
              << backup.getFullPathName() << " and the program starts with fresh settings\n";
    return true;
}

void reportUnwritable (const File& file)
{
    static std::atomic<bool> reported { false };

    if (! reported.exchange (true))
        std::cerr << "Solvane: the settings file " << file.getFullPathName() << " can't be written; settings will not be kept\n";
}
} // namespace juce::settings_check
