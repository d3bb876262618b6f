/*
 * Feeds fixed texts to the rules behind an update check and compares what comes back, without
 * network, settings file or message loop. The tests go from the small rules to the whole:
 * versions, the strict JSON reader, the site's answer with its page and notes, and then
 * UpdateChecker's own request and answer methods, called directly instead of through checkNow.
 * Most work through a table and stream the input into the failure message, so a failing row can be
 * told from the others.
 */
#include <gtest/gtest.h>

#include "update/FlatJson.h"
#include "update/SiteAnswer.h"
#include "update/UpdateChecker.h"
#include "update/VersionRules.h"

#include <string>

namespace solvane::tests
{
using namespace tarnwick::appkit;
using namespace std::string_literals;

namespace
{
// Gives a parsed version the same text form as siteVersion, so one expected string serves both.
std::string triple (const update::Version& v)
{
    return std::to_string (v.major) + "." + std::to_string (v.minor) + "." + std::to_string (v.patch);
}

// A valid site set-up for version 0.1.4, returned by value so that a test can spoil one field
// without touching the others. It has no settings and no hook, since nothing is sent.
UpdateChecker::Config siteConfig()
{
    auto c = updateConfigFor ({ "Pellomar", "Solvane", "solvane", "https://example.org/tarnwick/solvane", "solvane", "Solvane", "", {} }, "v0.1.4");
    c.siteBase = "https://example.org";
    return c;
}
} // namespace

TEST (VersionRules, ParseAndSiteVersion)
{
    const struct
    {
        const char* text;
        const char* parsed;
    } cases[] = {
        { "v0.1.4", "0.1.4" },
        { "V2.0.10", "2.0.10" },
        { "1.2.3-beta", "1.2.3" },
        { "1.2", "1.2.0" },
        { "", "0.0.0" },
        { "v", "0.0.0" },
        { "1.2.3.4", "1.2.3" },
        { "1234567.1.1", "0.0.0" },
        { "999999.0.1", "999999.0.1" },
        { "01.2.3", "1.2.3" },
        { "beta", "0.0.0" },
    };
    for (const auto& c : cases)
    {
        // Parsing and the version sent to the site must agree on each row.
        EXPECT_EQ (triple (update::parseSemver (c.text)), c.parsed) << c.text;
        EXPECT_EQ (update::siteVersion (c.text), c.parsed) << c.text;
    }
}

// Stricter than parsing. A current version without three parts ranks below any real release, so
// 1.0 is offered 1.0.0 although parsing would make them equal. A malformed remote version is not
// newer, whatever its numbers: 1..0, a seven-digit part or a trailing space. A leading v or zero
// in the remote is accepted.
TEST (VersionRules, RemoteIsNewer)
{
    const struct
    {
        const char *current, *remote;
        bool newer;
    } cases[] = {
        { "v0.1.4", "0.1.4", false },
        { "v0.1.4", "0.1.5", true },
        { "v0.1.4", "10.0.0", true },
        { "", "0.1.4", true },
        { "beta", "1.0.0", true },
        { "v", "1.0.0", true },
        { "1.0.0", "1.0", false },
        { "1.0.0", "0.0.0", false },
        { "", "0.0.0", false },
        { "1.2.3", "01.2.4", true },
        { "1.2.3", "v1.3.0", true },
        { "2.0.0", "1.9.9", false },
        { "1.0.0", "1.0.0-rc1", false },
        { "1.0.0", "1.0.0 ", false },
        { "1.0.0", "1..0", false },
        { "1.0.0", "1234567.0.0", false },
        { "1.0", "1.0.0", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (update::remoteIsNewer (c.current, c.remote), c.newer) << c.current << " -> " << c.remote;
}

// The form required of the site's answer: exactly three numbers of up to six digits, with no
// prefix, suffix, space or leading zero. 0.02.0 fails here although the comparison above accepts
// 01.2.4, and 0.0.0 is refused while 0.0.1 passes.
TEST (VersionRules, SiteVersionForm)
{
    for (const char* good : { "0.2.0", "10.0.0", "0.0.1", "999999.999999.999999" })
        EXPECT_TRUE (update::isSiteVersion (good)) << good;
    for (const char* bad : { "0.2", "v0.2.0", "0.02.0", "0.0.0", "", "1.2.3.4", "1.2.3-beta", "1234567.0.0", " 1.2.3", "1.2." })
        EXPECT_FALSE (update::isSiteVersion (bad)) << bad;
}

// The result is an index into the list, not a version, and -1 stands for no match.
TEST (VersionRules, HighestOfReleases)
{
    // For plug-, index 1 is out because its flag is false, index 3 has another prefix, and 4, 5
    // and 7 hold no usable version. That leaves 1.2.0 at index 0 and 1.2.9 at 2 and 6, so 2 is
    // returned.
    const std::vector<update::Listed> list = {
        { "plug-v1.2.0", true },
        { "plug-v1.3.0", false },
        { "plug-1.2.9", true },
        { "other-v9.0.0", true },
        { "plug-v0.0.0", true },
        { "plug-", true },
        { "plug-v1.2.9", true },
        { "plug-v1.2.x", true },
    };
    EXPECT_EQ (update::highestOf (list, "plug-"), 2); // drafts skipped, first of equals wins
    EXPECT_EQ (update::highestOf (list, "other-"), 3);
    EXPECT_EQ (update::highestOf (list, "none-"), -1);
    EXPECT_EQ (update::highestOf ({}, "plug-"), -1);
}

// The reader accepts one flat object with blanks around it and refuses anything else: nested
// values, repeated keys, trailing commas and text after the brace. Numbers follow the JSON
// grammar, so 01, 1. and .5 fail. An integer may go up to 9007199254740991 either way and one more
// is refused, while 1.0 and 1e400 pass. Strings must be valid UTF-8 without raw control
// characters, and surrogate escapes must come in pairs.
TEST (FlatJson, ReadsAndRefuses)
{
    // The text is a std::string because the last row holds a NUL. That row gives its length, 9,
    // since a plain literal would end at the NUL.
    const struct
    {
        std::string text;
        bool ok;
    } cases[] = {
        { "{}", true },
        { " \t\r\n{ }\n", true },
        { "{\"a\":1}", true },
        { "{\"a\" : -0, \"b\":true,\"c\":null,\"d\":\"x\",\"e\":1.5e-3}", true },
        { "{\"a\":9007199254740991}", true },
        { "{\"a\":-9007199254740991}", true },
        { "{\"a\":9007199254740992}", false },
        { "{\"a\":99999999999999999999999}", false },
        { "{\"a\":1.0}", true },
        { "{\"a\":1e400}", true },
        { "", false },
        { "[]", false },
        { "{", false },
        { "{\"a\":1,}", false },
        { "{\"a\":1} x", false },
        { "{\"a\":1}{}", false },
        { "{\"a\":{}}", false },
        { "{\"a\":[1]}", false },
        { "{\"a\":01}", false },
        { "{\"a\":1.}", false },
        { "{\"a\":.5}", false },
        { "{\"a\":1e}", false },
        { "{\"a\":+1}", false },
        { "{\"a\":True}", false },
        { "{\"a\":nul}", false },
        { "{a:1}", false },
        { "{\"a\":1,\"a\":2}", false },
        { "{\"a\":\"\\x\"}", false },
        { "{\"a\":\"tab\there\"}", false },
        { "{\"a\":\"\\u0000\"}", false },
        { "{\"a\":\"\\ud83d\"}", false },
        { "{\"a\":\"\\ude00\"}", false },
        { "{\"a\":\"\\ud83d\\u0041\"}", false },
        { "{\"a\":\"\\u12\"}", false },
        { "{\"a\":\"open}", false },
        { "{\"a\":\"\xc3\xa9\"}", true },
        { "{\"a\":\"\xc3\"}", false },
        { "{\"a\":\"\xc0\xaf\"}", false },
        { "{\"a\":\"\xed\xa0\x80\"}", false },
        { "{\"a\":\"\xf4\x90\x80\x80\"}", false },
        { "{\"a\":\"\xe0\x80\xaf\"}", false },
        { "{\"a\":\"\xf0\x9f\x98\x80\"}", true },
        { "{\"a\":\"\xff\"}", false },
        { "{\"a\":1", false },
        { "{\"a\"1}", false },
        { "{\"a\":1 \"b\":2}", false },
        { std::string ("{\"a\":\"\0\"}", 9), false },
    };
    // Shared by the rows, so the reader must start afresh on each call; a key a left from an
    // earlier row would otherwise look like a repeated one.
    std::vector<update::detail::Member> members;
    for (const auto& c : cases)
        EXPECT_EQ (update::detail::readFlatObject (c.text, members), c.ok) << c.text;
}

TEST (FlatJson, ValuesAndLimits)
{
    std::vector<update::detail::Member> m;
    ASSERT_TRUE (update::detail::readFlatObject ("{\"s\":\"a\\\"\\/\\\\\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\",\"i\":-42,\"r\":2.5,\"t\":true,\"f\":false,\"n\":null}", m));
    // Stops the test on a wrong count, because the lines below index up to m[5].
    ASSERT_EQ (m.size(), 6u);
    EXPECT_EQ (m[0].value.text, "a\"/\\\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ (m[1].value.kind, update::detail::FlatValue::kInteger);
    EXPECT_EQ (m[1].value.integer, -42);
    EXPECT_EQ (m[2].value.kind, update::detail::FlatValue::kReal);
    EXPECT_TRUE (m[3].value.boolean);
    EXPECT_FALSE (m[4].value.boolean);
    EXPECT_EQ (m[5].value.kind, update::detail::FlatValue::kNull);

    // Builds an object with the given number of distinct keys; object (2) is {"k0":0,"k1":1}.
    // Distinct keys matter, as a repeated one would be refused for another reason.
    const auto object = [] (int members)
    {
        std::string s = "{";
        for (int i = 0; i < members; ++i)
            s += (i > 0 ? ",\"k" : "\"k") + std::to_string (i) + "\":" + std::to_string (i);
        return s + "}";
    };
    // 32 members is the limit, and the 33rd makes the whole object fail.
    EXPECT_TRUE (update::detail::readFlatObject (object (32), m));
    EXPECT_FALSE (update::detail::readFlatObject (object (33), m));

    // Deep or huge input is refused without recursion or quadratic work.
    EXPECT_FALSE (update::detail::readFlatObject (std::string (100000, '{'), m));
    EXPECT_FALSE (update::detail::readFlatObject ("{\"a\":" + std::string (100000, '[') + "}", m));
    // Length alone is no reason to refuse: a flat object with a string of 1048576 characters is
    // read.
    EXPECT_TRUE (update::detail::readFlatObject ("{\"a\":\"" + std::string (1 << 20, 'x') + "\"}", m));
}

// Cuts to at most max bytes without splitting a character.
TEST (FlatJson, Utf8Prefix)
{
    // Characters of 1, 1, 2 and 4 bytes, so cuts may fall at 0, 1, 2, 4 and 8. A limit of 3 would
    // split the third character and gives 2; limits 5 and 7 fall inside the last and give 4.
    const std::string s = "ab\xc3\xa9\xf0\x9f\x98\x80";
    const struct
    {
        std::size_t max;
        std::size_t length;
    } cases[] = { { 0, 0 }, { 2, 2 }, { 3, 2 }, { 4, 4 }, { 5, 4 }, { 7, 4 }, { 8, 8 }, { 100, 8 } };
    for (const auto& c : cases)
        EXPECT_EQ (update::detail::utf8Prefix (s, c.max).size(), c.length) << c.max;
}

// What a site answer needs beyond valid JSON: schema as the integer 1, a boolean outdated and a
// latest in the strict version form. Notes may be absent, null or text, but another type refuses
// the answer, whereas a url of the wrong type does no harm.
TEST (SiteAnswer, SchemaAndFields)
{
    // Supplies a valid schema and outdated, so a row built with it is judged by the members it
    // adds.
    const auto answer = [] (const std::string& members)
    { return "{\"schema\":1,\"outdated\":true," + members + "}"; };
    // A refused answer leaves latest empty. The final row uses the s suffix to keep its trailing
    // NUL, which is refused although the trailing space in the row before is not.
    const struct
    {
        std::string body;
        bool ok;
        const char* latest;
    } cases[] = {
        { answer ("\"latest\":\"0.2.0\""), true, "0.2.0" },
        { answer ("\"latest\":\"10.0.0\",\"notes\":null,\"extra\":[]"), false, "" }, // nested array anywhere refuses
        { answer ("\"latest\":\"10.0.0\",\"notes\":null,\"extra\":3"), true, "10.0.0" },
        { answer ("\"latest\":\"0.2\""), false, "" },
        { answer ("\"latest\":\"v0.2.0\""), false, "" },
        { answer ("\"latest\":\"0.02.0\""), false, "" },
        { answer ("\"latest\":\"0.0.0\""), false, "" },
        { answer ("\"latest\":1"), false, "" },
        { answer ("\"latest\":\"0.2.0\",\"latest\":\"0.3.0\""), false, "" },
        { answer ("\"latest\":\"0.2.0\",\"notes\":false"), false, "" },
        { answer ("\"latest\":\"0.2.0\",\"url\":5"), true, "0.2.0" },
        { "{\"schema\":1.0,\"outdated\":true,\"latest\":\"0.2.0\"}", false, "" },
        { "{\"schema\":2,\"outdated\":true,\"latest\":\"0.2.0\"}", false, "" },
        { "{\"schema\":1,\"outdated\":\"yes\",\"latest\":\"0.2.0\"}", false, "" },
        { "{\"schema\":1,\"latest\":\"0.2.0\"}", false, "" },
        { "{\"schema\":1,\"outdated\":true,\"latest\":\"0.2.0\"} ", true, "0.2.0" },
        { "{\"schema\":1,\"outdated\":true,\"latest\":\"0.2.0\"}\0"s, false, "" },
    };
    for (const auto& c : cases)
    {
        const auto a = update::readSiteAnswer (c.body);
        EXPECT_EQ (a.ok, c.ok) << c.body;
        EXPECT_EQ (a.latest, c.latest) << c.body;
    }
}

// A page passes only as HTTPS on the very host of the base. Capitals in the host do not matter,
// but a port, a user name or a longer host name fails, as do spaces, quotes and non-ASCII bytes
// anywhere in the URL.
TEST (SiteAnswer, PageRule)
{
    const std::string base = "https://example.org";
    // The two long rows test the length limit. The part before the filler has 20 characters, so
    // 2048 - 20 more make exactly 2048, which passes, and one more fails.
    const struct
    {
        std::string url;
        bool passes;
    } cases[] = {
        { "https://example.org", true },
        { "https://EXAMPLE.org/download/v2?x=1#y", true },
        { "https://example.org#top", true },
        { "https://example.org:8443/x", false },
        { "https://example.org.evil.net/x", false },
        { "https://example.orgx", false },
        { "http://example.org/x", false },
        { "https://example.org/a b", false },
        { "https://user@example.org/", false },
        { "https://evil.net/?https://example.org", false },
        { "https://example.org/\xc3\xa9", false },
        { "https://example.org/\"onclick", false },
        { "https://example.org/" + std::string (2048 - 20, 'a'), true },
        { "https://example.org/" + std::string (2048 - 19, 'a'), false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (update::pagePasses (c.url, base), c.passes) << c.url;

    for (const char* badBase : { "http://example.org", "https://", "https://-x.org", "https://.x.org", "https://x.org.", "https://X.org", "https://x.org/", "https://x.org:443" })
    {
        EXPECT_TRUE (update::hostOfBase (badBase).empty()) << badBase;
        EXPECT_FALSE (update::pagePasses (std::string (badBase) + "/x", badBase)) << badBase;
    }
}

// Notes are made fit for display: line breaks and tabs become spaces, control and hidden
// formatting characters go, and the ends are trimmed. A broken UTF-8 sequence ends the text there
// and keeps what came before.
TEST (SiteAnswer, NotesBecomePlainText)
{
    const struct
    {
        std::string notes, shown;
    } cases[] = {
        { "  Faster hall.\n\n", "Faster hall." },
        { "a\rb\tc", "a b c" },
        { "right\xe2\x80\xaeleft", "rightleft" },               // U+202E override dropped
        { "zw\xe2\x80\x8bj\xe2\x80\x8dx", "zwj\xe2\x80\x8dx" }, // U+200B dropped, U+200D kept
        { "bell\x07\x7f\xc2\x85!", "bell!" },
        { "bom\xef\xbb\xbf tag\xf3\xa0\x80\x81", "bom tag" },
        { "ok\xc3 then more", "ok" }, // stops at the first bad sequence
        { "cut\xe2\x82", "cut" },
        { "\n \n", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (update::siteNotes (c.notes), c.shown) << c.notes;

    // 1500 characters of two bytes each. The result of 2000 bytes shows that the limit counts
    // characters; a limit of 1000 bytes would leave half of that.
    std::string long1500;
    for (int i = 0; i < 1500; ++i)
        long1500 += "\xc3\xa9";
    const auto kept = update::siteNotes (long1500);
    EXPECT_EQ (kept.size(), 2000u); // 1000 code points, never half of one
}

// The version goes out without its v. The header text has no line break at its end.
TEST (UpdateRequest, SiteUrlHeadersAndHost)
{
    const UpdateChecker checker (siteConfig());
    EXPECT_EQ (checker.requestUrl(), "https://example.org/api/latest?product=solvane&v=0.1.4");
    EXPECT_EQ (checker.requestHeaders(), "User-Agent: Solvane-UpdateChecker\r\nAccept: application/json");
    EXPECT_EQ (checker.sourceHost(), "example.org");

    auto c = siteConfig();
    // The name keeps letters, digits and hyphens, while the line break, colon and spaces are
    // dropped. What is left stays within the User-Agent line and cannot begin a header of its own.
    c.appName = "Evil\r\nX-Injected: 1 App";
    c.siteProduct = "-bad";
    const UpdateChecker unsafe (c);
    EXPECT_EQ (unsafe.requestHeaders(), "User-Agent: EvilX-Injected1App-UpdateChecker\r\nAccept: application/json");
    // An unusable product key gives an empty URL; it is not corrected or escaped.
    EXPECT_TRUE (unsafe.requestUrl().isEmpty());

    // Empty, a capital, an underscore, a slash and a question mark: each would be wrong in a
    // product key.
    for (const char* key : { "", "Solvane", "a_b", "a/b", "a?b" })
    {
        auto k = siteConfig();
        k.siteProduct = key;
        EXPECT_TRUE (UpdateChecker (k).requestUrl().isEmpty()) << key;
    }
    // The characters are fine, so the length of 65 is what rules this key out.
    auto longKey = siteConfig();
    longKey.siteProduct = juce::String::repeatedString ("a", 65);
    EXPECT_TRUE (UpdateChecker (longKey).requestUrl().isEmpty());
}

// With no site base set, the repository decides the address and requests go to GitHub's API.
TEST (UpdateRequest, GitHubMode)
{
    UpdateChecker::Config c;
    c.appName = "My Plugin";
    c.version = "1.0.0";
    c.repository = "owner/name";
    // Each line builds a new checker from c, so a later change to c shows in the next request.
    EXPECT_EQ (UpdateChecker (c).requestUrl(), "https://api.github.com/repos/owner/name/releases/latest");
    EXPECT_EQ (UpdateChecker (c).sourceHost(), "github.com");
    EXPECT_EQ (UpdateChecker (c).requestHeaders(), "User-Agent: MyPlugin-UpdateChecker\r\nAccept: application/vnd.github+json\r\nX-GitHub-Api-Version: 2022-11-28");
    // Releases with a tag prefix share the repository with others, and the newest may belong to
    // another product. A list of 20 is therefore asked for instead of the latest one.
    c.tagPrefix = "plug-";
    EXPECT_EQ (UpdateChecker (c).requestUrl(), "https://api.github.com/repos/owner/name/releases?per_page=20");

    // The name must be exactly one owner and one repository. A missing half, a third part, a
    // double dot, URL punctuation or blanks leave the URL empty.
    for (const char* bad : { "owner", "owner/", "/name", "a/b/c", "../x", "o/..", "o/n?x=1", "o/n#", "o /n", "o/n\r\n" })
    {
        c.repository = bad;
        EXPECT_TRUE (UpdateChecker (c).requestUrl().isEmpty()) << bad;
    }
}

// A page from the answer is used when it passes the page rule; otherwise the configured page takes
// its place and the answer still counts. An answer with a malformed version is dropped whole,
// leaving both texts empty.
TEST (UpdateAnswers, ReadSite)
{
    const UpdateChecker checker (siteConfig());
    const struct
    {
        std::string body;
        bool found, newer;
        const char *latest, *url;
    } cases[] = {
        { "{\"schema\":1,\"latest\":\"0.2.0\",\"outdated\":true}", true, true, "0.2.0", "https://example.org/tarnwick/solvane" },
        { "{\"schema\":1,\"latest\":\"0.1.4\",\"outdated\":false}", true, false, "0.1.4", "https://example.org/tarnwick/solvane" },
        { "{\"schema\":1,\"latest\":\"0.2.0\",\"outdated\":true,\"url\":\"https://EXAMPLE.org/get/0.2.0\"}", true, true, "0.2.0", "https://EXAMPLE.org/get/0.2.0" },
        { "{\"schema\":1,\"latest\":\"0.2.0\",\"outdated\":true,\"url\":\"https://example.org:8443/get\"}", true, true, "0.2.0", "https://example.org/tarnwick/solvane" },
        { "{\"schema\":1,\"latest\":\"0.2.0\",\"outdated\":true,\"url\":\"https://evil.example/get\"}", true, true, "0.2.0", "https://example.org/tarnwick/solvane" },
        { "{\"schema\":1,\"latest\":\"0.2\",\"outdated\":true}", false, false, "", "" },
    };
    for (const auto& c : cases)
    {
        const auto r = checker.readSite (c.body);
        EXPECT_EQ (r.found, c.found) << c.body;
        EXPECT_EQ (r.newer, c.newer) << c.body;
        EXPECT_EQ (r.latest, c.latest) << c.body;
        EXPECT_EQ (r.url, c.url) << c.body;
        // readSite sees just the body, so reached stays false even for a good answer.
        EXPECT_FALSE (r.reached);
    }
}

// The second argument of readGitHub names the expected shape: false for a single release object,
// true for an array of releases. The other shape finds nothing.
TEST (UpdateAnswers, ReadGitHub)
{
    UpdateChecker::Config c;
    c.version = "v1.0.0";
    c.repository = "owner/name";
    const UpdateChecker single (c);
    // The tag is trimmed and loses its v before it must be a full three-part version, so v1.2
    // finds nothing. A page on another host is replaced by the repository's latest release page,
    // without losing the release.
    const struct
    {
        const char* body;
        bool found, newer;
        const char *latest, *url;
    } singles[] = {
        { R"({"tag_name":"v1.2.0","html_url":"https://github.com/owner/name/releases/tag/v1.2.0","name":"Big"})", true, true, "1.2.0", "https://github.com/owner/name/releases/tag/v1.2.0" },
        { R"({"tag_name":" 1.0.0 ","html_url":"https://evil.example/x"})", true, false, "1.0.0", "https://github.com/owner/name/releases/latest" },
        { R"({"tag_name":"v1.2"})", false, false, "", "" },
        { R"({"tag_name":"nightly"})", false, false, "", "" },
        { R"([{"tag_name":"v1.2.0"}])", false, false, "", "" },
        { "not json", false, false, "", "" },
    };
    for (const auto& s : singles)
    {
        const auto r = single.readGitHub (s.body, false);
        EXPECT_EQ (r.found, s.found) << s.body;
        EXPECT_EQ (r.newer, s.newer) << s.body;
        EXPECT_EQ (r.latest, s.latest) << s.body;
        EXPECT_EQ (r.url, s.url) << s.body;
    }

    c.tagPrefix = "plug-";
    const UpdateChecker list (c);
    // The draft 2.0.0 is skipped and other-v9.0.0 has the wrong prefix, so 1.5.0 wins. The release
    // name serves as the notes, and the empty page falls back to the repository's release list.
    const auto r = list.readGitHub (R"([{"tag_name":"plug-v2.0.0","draft":true},{"tag_name":"plug-v1.5.0","name":"Five","html_url":""},{"tag_name":"other-v9.0.0"}])", true);
    EXPECT_TRUE (r.found);
    EXPECT_EQ (r.latest, "1.5.0");
    EXPECT_EQ (r.notes, "Five");
    EXPECT_EQ (r.url, "https://github.com/owner/name/releases");
    EXPECT_FALSE (list.readGitHub (R"({"tag_name":"plug-v2.0.0"})", true).found);

    // One v or V goes, and only when a full version follows: v1.2 and vv1.2.3 come back unchanged.
    // Surrounding blanks are trimmed as well.
    const struct
    {
        const char *tag, *stripped;
    } strips[] = { { " v1.2.3 ", "1.2.3" }, { "V0.0.1", "0.0.1" }, { "v1.2", "v1.2" }, { "vv1.2.3", "vv1.2.3" }, { "release", "release" } };
    for (const auto& s : strips)
        EXPECT_EQ (UpdateChecker::stripV (s.tag), s.stripped) << s.tag;
}
} // namespace solvane::tests
