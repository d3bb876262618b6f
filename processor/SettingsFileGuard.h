#pragma once

#include "guard/StateGuard.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace solvane::settings_file
{
// What a settings file may hold. A real one holds a plug-in state as Base64 text and a few
// short values, with hardly an escaped character. JUCE's reader copies a
// value for every escaped character in it, so a file of many is refused rather than read for
// seconds.
constexpr juce::int64 kMaxBytes = 2 * 1024 * 1024;
constexpr int kMaxEscapes = 16384;

// Whether JUCE's XML reader may be given the file: absent, or at most kMaxBytes with at most
// kMaxEscapes escaped characters, and passed by the state guard (JUCE's recursive reader
// overflows its stack on a deeply nested file).
bool safeToParse (const juce::File& file);

// Whether the file is a settings file that JUCE reads as one (XML with a PROPERTIES root),
// checked as above before it is parsed.
bool readable (const juce::File& file);

// JUCE reads a value of a settings file as XML when it is asked for one (getXmlValue) and
// tries every value as XML when it saves the file. Each value that the state guard refuses is
// taken out of `values`, with one line on standard error naming its key and `file` unless the
// key is in `reported` already (the keys said are added to it); the rest is kept.
void dropRefusedValues (juce::StringPairArray& values, const juce::File& file, juce::StringArray* reported = nullptr);

// The value of `key` read as XML, or null when it is absent, is no XML, or is refused by the
// state guard (with one line on standard error).
std::unique_ptr<juce::XmlElement> xmlValue (const juce::PropertySet& settings, const juce::String& key);

// Moves the file beside itself as "<name>.unreadable" (or a free name like it) and says so in
// one line on standard error; false, with a line saying that, when it could not be moved.
bool setAside (const juce::File& file);

// When `file` holds something that is no readable settings file (damaged, truncated, another
// root, or refused by the state guard), sets it aside as above, so that the first save does not
// silently replace it. False when the file was left where it was.
bool setAsideIfUnreadable (const juce::File& file);

// Reads `settings` again from its file in place of the values in memory, through the checks
// above: an unreadable file is set aside first (the values are then empty) and refused values
// are dropped (`reported` as in dropRefusedValues). Nothing is marked as changed.
void reload (juce::PropertiesFile& settings, juce::StringArray* reported = nullptr);
} // namespace solvane::settings_file
