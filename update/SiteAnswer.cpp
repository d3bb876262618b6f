/*
 * Turns the update site's reply into typed values and decides which links and notes may be shown.
 * readSiteAnswer refuses or accepts the body, but copies url and notes as they came, so callers
 * must put them through pagePasses and siteNotes before display. pagePasses ties a link to the
 * configured base: hostOfBase takes the host from the base and isPageOn compares the link with it.
 */
#include "update/SiteAnswer.h"

#include "update/FlatJson.h"
#include "update/VersionRules.h"

#include <vector>

namespace tarnwick::appkit::update
{
namespace
{
constexpr std::string_view kHttps = "https://";

const detail::FlatValue* find (const std::vector<detail::Member>& members, std::string_view key)
{
    for (const auto& m : members)
        if (m.key == key)
            return &m.value;
    return nullptr;
}

char lower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

bool dropped (unsigned cp)
{
    // Tab, newline and CR are spared because siteNotes handles them itself: newline stays, the
    // other two become spaces.
    return (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r')
           || (cp >= 0x7f && cp <= 0x9f)
           || cp == 0x200b || cp == 0x200e || cp == 0x200f || cp == 0x061c
           || (cp >= 0x2028 && cp <= 0x202e)
           || (cp >= 0x2066 && cp <= 0x2069)
           || cp == 0xfeff
           || (cp >= 0xe0000 && cp <= 0xe007f);
}
} // namespace

SiteAnswer readSiteAnswer (std::string_view body)
{
    if (body.find ('\0') != std::string_view::npos)
        return {};
    std::vector<detail::Member> members;
    if (! detail::readFlatObject (body, members))
        return {};

    using V = detail::FlatValue;
    const auto* schema = find (members, "schema");
    const auto* latest = find (members, "latest");
    const auto* outdated = find (members, "outdated");
    const auto* notes = find (members, "notes");
    const auto* url = find (members, "url");
    if (schema == nullptr || schema->kind != V::kInteger || schema->integer != 1)
        return {};
    if (latest == nullptr || latest->kind != V::kString || ! isSiteVersion (latest->text))
        return {};
    if (outdated == nullptr || outdated->kind != V::kBool)
        return {};
    // Notes may be missing or null, but another type refuses the whole answer. A url of the wrong
    // type is merely left empty below.
    if (notes != nullptr && notes->kind != V::kString && notes->kind != V::kNull)
        return {};

    SiteAnswer a;
    a.ok = true;
    a.latest = latest->text;
    a.outdated = outdated->boolean;
    if (url != nullptr && url->kind == V::kString)
        a.url = url->text;
    if (notes != nullptr && notes->kind == V::kString)
        a.notes = notes->text;
    return a;
}

std::string hostOfBase (std::string_view base)
{
    // substr stops at the end of the text, so a base shorter than the prefix just compares
    // unequal.
    if (base.substr (0, kHttps.size()) != kHttps)
        return {};
    const auto host = base.substr (kHttps.size());
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.' || host.back() == '.')
        return {};
    // Without ':', '/' and '@' in the set, a base with a port, path or user name gives no host.
    // Capitals are refused too.
    for (char c : host)
        if (! ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return {};
    return std::string (host);
}

bool isPageChar (char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view ("#%&+,-./:=?@_~").find (c) != std::string_view::npos;
}

bool isPageOn (std::string_view url, std::string_view host)
{
    if (host.empty() || url.size() > kMaxPageBytes || url.substr (0, kHttps.size()) != kHttps)
        return false;
    for (char c : url)
        if (! isPageChar (c))
            return false;
    const auto rest = url.substr (kHttps.size());
    if (rest.size() < host.size())
        return false;
    for (std::size_t i = 0; i < host.size(); ++i)
        if (lower (rest[i]) != lower (host[i]))
            return false;
    if (rest.size() == host.size())
        return true;
    // The host has to end here, or a longer host that merely begins with the given one would pass.
    // A port is refused as well, since ':' is not accepted.
    const char next = rest[host.size()];
    return next == '/' || next == '?' || next == '#';
}

bool pagePasses (std::string_view url, std::string_view base)
{
    const auto host = hostOfBase (base);
    return ! host.empty() && url.size() >= base.size() && isPageOn (url, host);
}

std::string siteNotes (std::string_view notes)
{
    std::string out;
    std::size_t kept = 0;
    // The limit counts kept code points, so dropped ones do not use it up. A CR and newline pair
    // counts as two.
    for (std::size_t i = 0; i < notes.size() && kept < kMaxNoteCodePoints;)
    {
        const int n = detail::utf8SequenceLength (notes, i);
        if (n == 0)
            break;
        const unsigned cp = detail::decodeUtf8 (notes, i, n);
        if (! dropped (cp))
        {
            if (cp == '\t' || cp == '\r')
                out += ' ';
            else
                out.append (notes.data() + i, (std::size_t) n);
            ++kept;
        }
        i += (std::size_t) n;
    }
    // Tabs and CRs are spaces by now, so trimming these two characters covers them. Notes with
    // nothing else in them come back empty.
    const auto first = out.find_first_not_of (" \n");
    if (first == std::string::npos)
        return {};
    const auto last = out.find_last_not_of (" \n");
    return out.substr (first, last - first + 1);
}
} // namespace tarnwick::appkit::update
