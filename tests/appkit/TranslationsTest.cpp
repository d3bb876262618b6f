/*
 * Checks the translated captions: the tables, the lookup by English text, the filling of
 * placeholders, the choice of a language and the font for Cyrillic text. The chosen language is
 * shared state, so the lookup tests set it through Override, which clears it when its block ends.
 * The environment test passes in its own variable lookup instead, so the machine's real settings
 * play no part.
 */
#include "appkit/Translations.h"
#include "appkit/BrandFonts.h"
#include "appkit/WordmarkScript.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace solvane::tests
{
namespace i18n = tarnwick::appkit::i18n;

namespace
{
// A multiset ignores order but keeps repeats: a translation may move {version} within the
// sentence, but may not drop it or use it twice.
std::multiset<std::string> placeholders (const std::string& text)
{
    std::multiset<std::string> found;
    // The regex needs a name because the iterator keeps a pointer to it; a temporary would be gone
    // before the loop's first step.
    const std::regex braces ("\\{[a-z]+\\}");
    for (auto it = std::sregex_iterator (text.begin(), text.end(), braces); it != std::sregex_iterator(); ++it)
        found.insert (it->str());
    return found;
}

// Holds a language for one scope. The destructor clears the choice instead of restoring an earlier
// one, so two of these must not be nested.
struct Override
{
    explicit Override (const char* code) { i18n::detail::chosen() = code; }
    ~Override() { i18n::detail::chosen() = {}; }
};
} // namespace

TEST (Translations, EveryTableHoldsEveryKeyWithItsPlaceholders)
{
    // English comes first and has no pairs, since the keys are themselves the English texts. The
    // loop below skips it for that reason.
    ASSERT_EQ (std::string (i18n::kLanguages[0].code), "en");
    EXPECT_EQ (i18n::kLanguages[0].pairs, nullptr);
    std::set<std::string> codes;
    for (const auto& l : i18n::kLanguages)
    {
        codes.insert (std::string (l.code));
        if (l.pairs == nullptr)
            continue;
        // Asserted, because the count also bounds the index into kKeys.
        ASSERT_EQ (l.count, 17) << l.code;
        for (int i = 0; i < l.count; ++i)
        {
            const std::string english = l.pairs[i].english, translated = l.pairs[i].translated;
            // Pairs must stand in the same order as kKeys, so a new key goes to the same position
            // in each table.
            EXPECT_EQ (english, i18n::kKeys[i]) << l.code << " " << i;
            EXPECT_FALSE (translated.empty()) << l.code << " " << english;
            EXPECT_EQ (placeholders (english), placeholders (translated)) << l.code << ": " << translated;
            // The placeholder comparison alone would accept a translation that has {version}
            // without the v before it.
            if (english.find ("v{version}") != std::string::npos)
            {
                EXPECT_NE (translated.find ("v{version}"), std::string::npos) << l.code << ": " << translated;
            }
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (translated.c_str(), (int) translated.size())) << l.code;
        }
    }
    // A new language must be added here as well.
    EXPECT_EQ (codes, (std::set<std::string> { "en", "de", "uk", "ru", "cs", "es", "fr", "it", "pl", "pt", "ro", "tr" }));
}

TEST (Translations, LookUpAndFill)
{
    {
        const Override fr ("fr");
        EXPECT_EQ (i18n::tr ("Up to date"), juce::String (juce::CharPointer_UTF8 ("\xc3\x80 jour")));
        // Lookup is exact: another case or a trailing space finds nothing, and the text comes back
        // as it was given. A null key gives an empty string.
        EXPECT_EQ (i18n::tr ("UP TO DATE"), "UP TO DATE");
        EXPECT_EQ (i18n::tr ("Up to date "), "Up to date ");
        EXPECT_EQ (i18n::tr (nullptr), "");
        // The literal stops before "charger" because a hex escape takes in every hex digit that
        // follows, and c is one.
        EXPECT_EQ (i18n::fill (i18n::tr ("Update available: v{version}, download"), { { "version", "1.2.3" } }),
                   juce::String (juce::CharPointer_UTF8 ("Mise \xc3\xa0 jour disponible : v1.2.3, t\xc3\xa9l\xc3\xa9")) + "charger");
    }
    {
        const Override en ("en");
        for (const auto* key : i18n::kKeys)
            EXPECT_EQ (i18n::tr (key), juce::String (juce::CharPointer_UTF8 (key)));
    }
    {
        const Override uk ("uk");
        EXPECT_EQ (i18n::tr ("Check for updates"), juce::String (juce::CharPointer_UTF8 ("\xd0\x9f\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb2\xd1\x96\xd1\x80\xd0\xb8\xd1\x82\xd0\xb8 \xd0\xbe\xd0\xbd\xd0\xbe\xd0\xb2\xd0\xbb\xd0\xb5\xd0\xbd\xd0\xbd\xd1\x8f")));
    }

    // Names without a value stay in the text with their braces, and so does a brace that is never
    // closed. Both values are passed for each row, so a value the text doesn't use does no harm.
    const struct
    {
        const char *text, *filled;
    } fills[] = {
        { "Update available: v{version}, download", "Update available: v1.2.3, download" },
        { "Asks {site} about {other}.", "Asks example.org about {other}." },
        { "{version}{version}", "1.2.3"
                                "1.2.3" },
        { "open { brace", "open { brace" },
        { "{", "{" },
        { "}{site", "}{site" },
    };
    for (const auto& f : fills)
        EXPECT_EQ (i18n::fill (f.text, { { "version", "1.2.3" }, { "site", "example.org" } }), f.filled) << f.text;
    EXPECT_EQ (i18n::fill ("v{version}", {}), "v{version}");
    EXPECT_EQ (i18n::fill ("{a}", { { "a", "1" }, { "a", "2" } }), "2"); // the last pair wins
}

TEST (Translations, LanguageFromTheEnvironment)
{
    // LANGUAGE beats LC_ALL, and both LC_ALL and LC_MESSAGES beat LANG. An empty variable is
    // passed over, but a set one ends the search even if it names no known language: LANGUAGE=C
    // with LANG=de_DE gives "en". From a list such as "ru:en" the first entry counts.
    const struct
    {
        std::map<std::string, std::string> env;
        const char* code;
    } cases[] = {
        { {}, "en" },
        { { { "LANG", "de_AT.UTF-8" } }, "de" },
        { { { "LANG", "pt_BR.UTF-8" } }, "pt" },
        { { { "LANG", "zh_CN.UTF-8" } }, "en" },
        { { { "LANG", "C.UTF-8" } }, "en" },
        { { { "LANG", "POSIX" } }, "en" },
        { { { "LANG", "C" }, { "LC_ALL", "fr_CA.UTF-8" } }, "fr" },
        { { { "LANG", "de_DE.UTF-8" }, { "LC_MESSAGES", "uk_UA.UTF-8" } }, "uk" },
        { { { "LANGUAGE", "ru:en" }, { "LC_ALL", "de_DE.UTF-8" } }, "ru" },
        { { { "LANGUAGE", "" }, { "LC_ALL", "" }, { "LANG", "tr_TR" } }, "tr" },
        { { { "LANGUAGE", "C" }, { "LANG", "de_DE" } }, "en" },
        { { { "LANG", "UK" } }, "uk" },
        { { { "LANG", "x" } }, "en" },
    };
    for (const auto& c : cases)
    {
        const auto code = i18n::languageFromEnvironment ([&] (const char* name)
                                                         {
            // A variable absent from the map reads as an empty string, just like one set to
            // nothing.
            const auto it = c.env.find (name);
            return it == c.env.end() ? juce::String() : juce::String (it->second); });
        // The label shows only the first variable in alphabetical order, which need not be the one
        // that decided the result.
        EXPECT_EQ (code, c.code) << (c.env.empty() ? "" : c.env.begin()->second);
    }

    // Spaces around the name, its case and the kind of separator don't matter, but the language
    // part must match whole: "deu" is not shortened to "de".
    const struct
    {
        const char *name, *code;
    } locales[] = { { "de-AT", "de" }, { "pt_BR", "pt" }, { "UK", "uk" }, { "zh-Hans", "en" }, { " fr-CA ", "fr" }, { "", "en" }, { "deu", "en" } };
    for (const auto& l : locales)
        EXPECT_EQ (i18n::languageOf (l.name), l.code) << l.name;
    // Unlike languageOf, find() takes the exact lower-case code and gives null for anything else,
    // so raw locale names must go through languageOf first.
    EXPECT_EQ (i18n::find ("de")->count, 17);
    EXPECT_EQ (i18n::find ("DE"), nullptr);
    EXPECT_EQ (i18n::find ("deu"), nullptr);
}
} // namespace solvane::tests

namespace solvane::tests
{
TEST (Translations, CyrillicCaptionsLeaveTheWordmarkFace)
{
    namespace brand = tarnwick::appkit::brand;
    const auto wordmark = brand::wordmarkFont (13.0f);
    // One Cyrillic letter among Latin ones is enough to switch the font; other text outside ASCII
    // is not, and neither is an empty string.
    const struct
    {
        const char* text;
        bool cyrillic;
    } cases[] = { { "DSP LOAD", false }, { "\xc3\x9c"
                                           "berlast",
                                           false },
                  { "\xd0\x9d\xd0\x90\xd0\x92\xd0\x90\xd0\x9d\xd0\xa2\xd0\x90\xd0\x96\xd0\x95\xd0\x9d\xd0\x9d\xd0\xaf", true },
                  { "CPU \xd1\x96", true },
                  { "", false } };
    for (const auto& c : cases)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (c.text));
        EXPECT_EQ (brand::hasCyrillic (text), c.cyrillic) << c.text;
        const auto font = brand::wordmarkFontFor (text, wordmark);
        EXPECT_EQ (font.getTypefaceName(), (c.cyrillic ? brand::textFont (13.0f) : wordmark).getTypefaceName()) << c.text;
        // Only the typeface may change; the replacement keeps the height of the font passed in.
        EXPECT_EQ (font.getHeight(), 13.0f);
    }
}
} // namespace solvane::tests
