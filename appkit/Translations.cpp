/*
 * Finds the language to show, looks English texts up in its table and fills in placeholders. tr
 * asks language() on each call, which prefers the override in detail::chosen() to the code taken
 * from the environment. The result goes through find to a table, and a text without an entry comes
 * back in English. fill works on the translated text, so it has to run after tr.
 */
#include "appkit/Translations.h"

#include <cstdlib>
#include <cstring>

namespace tarnwick::appkit::i18n
{
// The result points into kLanguages, so callers must not free it; null means the code is not in
// the table.
const Language* find (std::string_view code)
{
    if (code.size() != 2)
        return nullptr;
    for (const auto& l : kLanguages)
        if (l.code == code)
            return &l;
    return nullptr;
}

juce::String languageOf (const juce::String& name)
{
    // Both "de-AT" and "de_AT" become "de". A longer code stays whole here and is refused by find,
    // which gives English.
    const auto code = name.trim().upToFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("_", false, false).toLowerCase();
    return find (code.toStdString()) != nullptr ? code : juce::String ("en");
}

juce::String languageFromEnvironment (const std::function<juce::String (const char*)>& getenv)
{
    // JUCE's display language on Linux is a locale name or empty, so the locale variables are
    // read in the order gettext gives them precedence.
    for (const char* variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto value = getenv (variable).trim();
        if (value.isEmpty())
            continue;
        // LANGUAGE may hold a list: of "de:fr" only "de" counts, even if it has no table.
        const auto first = value.upToFirstOccurrenceOf (":", false, false);
        // Returning ends the search, so LC_ALL=C gives English even when LANG names another
        // language.
        if (first == "C" || first.startsWith ("C.") || first == "POSIX")
            return "en";
        return languageOf (first.substring (0, 2));
    }
    return "en";
}

namespace detail
{
juce::String& chosen()
{
    // Returned by reference, so that a caller can write the override; language() sees the change
    // on its next call.
    static juce::String code;
    return code;
}

const juce::String& systemCode()
{
    // Initialised on the first call only: later changes to the environment have no effect.
    static const juce::String code = languageFromEnvironment ([] (const char* name)
                                                              {
        const char* v = std::getenv (name);
        return juce::String (juce::CharPointer_UTF8 (v != nullptr ? v : "")); });
    return code;
}
} // namespace detail

juce::String language()
{
    const auto& override = detail::chosen();
    return override.isNotEmpty() ? override : detail::systemCode();
}

juce::String tr (const char* english)
{
    if (english == nullptr)
        english = "";
    const auto* l = find (language().toStdString());
    if (l == nullptr || l->pairs == nullptr)
        return juce::String::fromUTF8 (english);
    // Lengths are compared first, so memcmp stays within both strings.
    const auto length = std::strlen (english);
    for (int i = 0; i < l->count; ++i)
    {
        const auto& p = l->pairs[i];
        if (std::strlen (p.english) == length && std::memcmp (p.english, english, length) == 0)
            return p.translated != nullptr ? juce::String::fromUTF8 (p.translated) : juce::String();
    }
    return juce::String::fromUTF8 (english);
}

juce::String fill (const juce::String& templateText, std::initializer_list<std::pair<std::string_view, juce::String>> values)
{
    // Scanning UTF-8 bytes is enough, because a brace byte never occurs inside a multi-byte
    // character.
    const std::string t = templateText.toStdString();
    std::string out;
    for (std::size_t i = 0; i < t.size();)
    {
        const auto close = t[i] == '{' ? t.find ('}', i + 1) : std::string::npos;
        if (close != std::string::npos && values.size() > 0)
        {
            const std::string_view name (t.data() + i + 1, close - i - 1);
            const juce::String* value = nullptr;
            // There is no early exit, so with duplicate names the last value wins.
            for (const auto& v : values)
                if (v.first == name)
                    value = &v.second;
            if (value != nullptr)
            {
                // The value is appended without being scanned again, so braces inside it stay as
                // they are.
                out += value->toStdString();
                i = close + 1;
                continue;
            }
        }
        // An unknown or unclosed placeholder loses nothing: its brace is copied and the scan goes
        // on one byte later. In "{a{product}" the name "a{product" is unknown, yet "{product}" is
        // still filled.
        out += t[i++];
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace tarnwick::appkit::i18n
