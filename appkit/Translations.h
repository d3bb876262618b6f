#pragma once
// The about panel's and the version badge's texts in twelve languages. The English text is the
// key: tr("Check for updates") gives the current language's text, or the English one when there
// is none. Placeholders in braces ({product}, {version}, {format}, {site}) are filled after
// translation with fill(). The language follows the user's display language, read once.
#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace tarnwick::appkit::i18n
{
struct Pair
{
    const char* english;
    const char* translated;
};

struct Language
{
    std::string_view code; // ISO 639-1
    const Pair* pairs;     // null for English
    int count;
};

// en, de, uk, ru, cs, es, fr, it, pl, pt, ro, tr.
extern const Language kLanguages[12];

// The keys, in table order; every table holds exactly these, in this order.
extern const char* const kKeys[17];

// The sentence on GitHub mode's request, which names GitHub's host.
extern const char* const kGitHubDetail;

juce::String tr (const char* english);
juce::String fill (const juce::String& templateText, std::initializer_list<std::pair<std::string_view, juce::String>> values);
juce::String language();
juce::String languageOf (const juce::String& localeName);
const Language* find (std::string_view code);

// The first entry of the first non-empty of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (as the
// getter gives them), reduced to its first two letters and mapped onto the twelve codes; "C"
// and "POSIX" (and anything unknown) are English.
juce::String languageFromEnvironment (const std::function<juce::String (const char*)>& getenv);

namespace detail
{
juce::String& chosen();           // an override; empty unless a test sets it
const juce::String& systemCode(); // from the environment, computed once
} // namespace detail
} // namespace tarnwick::appkit::i18n
