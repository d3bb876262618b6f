#pragma once

#include <juce_core/juce_core.h>

namespace juce::settings_check
{
// When `file` holds something that is no readable settings file (damaged, truncated, another
// root, or refused by the state guard), moves it beside itself as "<name>.unreadable" and
// says so in one line on standard error, so that the first save does not silently replace
// the saved state and audio set-up. The program then starts with fresh settings. False when
// the file was left where it was.
bool setAsideIfUnreadable (const File& file);

// One line on standard error, once per process, that the settings can't be written.
void reportUnwritable (const File& file);
} // namespace juce::settings_check
