#pragma once
// The update site's answer: a flat JSON object with "schema" 1, "latest", "outdated" and
// optional "url" and "notes"; the rule for which page address from it may be shown; and the
// cleaning of release notes into plain text for display.
#include <string>
#include <string_view>

namespace tarnwick::appkit::update
{
struct SiteAnswer
{
    bool ok = false;
    std::string latest;
    bool outdated = false;
    std::string url;
    std::string notes;
};

inline constexpr std::size_t kMaxNoteCodePoints = 1000;
inline constexpr std::size_t kMaxPageBytes = 2048;

SiteAnswer readSiteAnswer (std::string_view body);

// The host of a base that is exactly "https://" and a host of 1 to 253 characters of a-z, 0-9,
// "-" and ".", not starting with "-" or "." and not ending with "."; else empty.
std::string hostOfBase (std::string_view base);

// Letters, digits and # % & + , - . / : = ? @ _ ~.
bool isPageChar (char c);

// A page address that may be opened: https, only page characters, at most 2048 bytes, and the
// given host (any case) right after the scheme, followed by nothing or "/", "?" or "#".
bool isPageOn (std::string_view url, std::string_view host);

// The site's url passes when base is a valid base (hostOfBase) and url is a page on its host
// at least as long as base.
bool pagePasses (std::string_view url, std::string_view base);

// Plain text for display: well-formed UTF-8 up to the first bad sequence, at most 1000 code
// points, invisible and direction controls dropped, tab and CR as spaces, ends trimmed.
std::string siteNotes (std::string_view notes);
} // namespace tarnwick::appkit::update
