/*
 * Stands between stored settings and JUCE's XML reader, first for the whole file, then for values
 * that are XML themselves. A file is read under a size bound and scanned before it is parsed, and
 * one that fails can be renamed rather than deleted. Values that fail are reported and either
 * removed from the loaded set or answered with null.
 */
#include "processor/SettingsFileGuard.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace solvane::settings_file
{
namespace
{
// The file's bytes when it is within the bound and passes the guard.
bool readChecked (const juce::File& file, juce::MemoryBlock& data)
{
    if (file.getSize() > kMaxBytes)
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    // The file may grow after the size check: one byte past the bound at most.
    in.readIntoMemoryBlock (data, (ssize_t) kMaxBytes + 1);
    const auto* bytes = static_cast<const char*> (data.getData());
    // The XML scan does not count '&', so escapes have their own bound. Empty data does not pass,
    // because checkXml answers kNotState for it.
    return (juce::int64) data.getSize() <= kMaxBytes && ! in.getStatus().failed()
           && std::count (bytes, bytes + data.getSize(), '&') <= kMaxEscapes
           && guard::checkXml (bytes, data.getSize(), (size_t) kMaxBytes)
                  == guard::Verdict::kOk;
}

// Why the guard refuses a value as XML, or null when it passes. JUCE's reader gives up at once
// on a text whose first character after blanks is not '<', so only such texts are checked.
const char* refusal (const juce::String& value)
{
    if (! value.trimStart().startsWithChar ('<'))
        return nullptr;
    const char* text = value.toRawUTF8();
    switch (guard::checkXml (text, std::strlen (text), (size_t) kMaxBytes))
    {
        case guard::Verdict::kOk:
        case guard::Verdict::kNotState:
            return nullptr;
        case guard::Verdict::kTooLarge:
            return "too large";
        case guard::Verdict::kBadText:
            return "a '<' inside a tag";
        case guard::Verdict::kTooDeep:
            return "nested too deep";
        case guard::Verdict::kTooManyElements:
            return "too many elements";
        case guard::Verdict::kTooManyAttributes:
            return "an element with too many attributes";
        case guard::Verdict::kDeclaration:
            return "a markup declaration";
    }
    return "refused";
}

void reportRefused (const juce::String& key, const char* why, const juce::String& where)
{
    std::cerr << "Solvane: the value \"" << key << "\"" << where << " is refused as XML (" << why << ") and ignored\n";
}
} // namespace

void dropRefusedValues (juce::StringPairArray& values, const juce::File& file, juce::StringArray* reported)
{
    // A copy of the keys, since the loop removes entries from the set they come from.
    const auto keys = values.getAllKeys();
    for (const auto& key : keys)
        if (const char* why = refusal (values[key]))
        {
            values.remove (juce::StringRef (key));
            // The value is gone either way; the list only silences the message, so a list kept
            // across reloads gives one message per key.
            if (reported != nullptr && reported->contains (key))
                continue;
            reportRefused (key, why, " in the settings file " + file.getFullPathName());
            if (reported != nullptr)
                reported->add (key);
        }
}

// The stored value stays in the settings. Null means missing, refused or not parseable, and only a
// refusal is reported.
std::unique_ptr<juce::XmlElement> xmlValue (const juce::PropertySet& settings, const juce::String& key)
{
    const auto value = settings.getValue (key);
    if (const char* why = refusal (value))
    {
        reportRefused (key, why, " of the settings");
        return nullptr;
    }
    return juce::parseXML (value);
}

bool safeToParse (const juce::File& file)
{
    // A missing or empty file has nothing to parse and passes here, whereas readable turns both
    // down.
    if (! file.existsAsFile() || file.getSize() == 0)
        return true;
    juce::MemoryBlock data;
    return readChecked (file, data);
}

bool readable (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! readChecked (file, data))
        return false;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}

bool setAside (const juce::File& file)
{
    auto backup = file.getSiblingFile (file.getFileName() + ".unreadable");
    // moveFileTo replaces an existing target, so a taken name is swapped for a free one and
    // earlier backups survive.
    if (backup.exists())
        backup = backup.getNonexistentSibling (false);

    if (! file.moveFileTo (backup))
    {
        std::cerr << "Solvane: the settings file " << file.getFullPathName()
                  << " is unreadable and could not be set aside; it will be replaced when settings are saved\n";
        return false;
    }
    std::cerr << "Solvane: the settings file " << file.getFullPathName() << " was unreadable; it is kept as "
              << backup.getFullPathName() << " and fresh settings are used\n";
    return true;
}

// False covers both a file that needed nothing and one that could not be moved.
bool setAsideIfUnreadable (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0 || readable (file))
        return false;
    return setAside (file);
}

void reload (juce::PropertiesFile& settings, juce::StringArray* reported)
{
    // Emptied first, so that no old value survives when the file is set aside and nothing is
    // loaded.
    settings.clear();
    setAsideIfUnreadable (settings.getFile());
    settings.reload();
    dropRefusedValues (settings.getAllProperties(), settings.getFile(), reported);
    // clear marks the settings as changed; without this reset a mere reload would lead to a write.
    // Dropped values therefore stay in the file until a later save.
    settings.setNeedsToBeSaved (false);
}
} // namespace solvane::settings_file
