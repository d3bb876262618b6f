#pragma once

#include "guard/StateGuard.h"

#include <juce_core/juce_core.h>

namespace solvane::settings_file
{
// The largest settings file read: it may hold a full-size plug-in state as Base64 text, which
// is a third larger than the state itself.
constexpr juce::int64 kMaxBytes = 2 * (juce::int64) guard::kMaxStateBytes;

// Whether JUCE's XML reader may be given the file: absent, or at most kMaxBytes and passed by
// the state guard (JUCE's recursive reader overflows its stack on a deeply nested file).
bool safeToParse (const juce::File& file);

// Whether the file is a settings file that JUCE reads as one (XML with a PROPERTIES root),
// checked as above before it is parsed.
bool readable (const juce::File& file);

// Moves the file beside itself as "<name>.unreadable" (or a free name like it) and says so in
// one line on standard error; false, with a line saying that, when it could not be moved.
bool setAside (const juce::File& file);
} // namespace solvane::settings_file
