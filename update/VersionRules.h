#pragma once
// Version syntax and comparison of the update check: the running version reduced for the
// site's query, whether a remote version is newer, and the strict form of the site's "latest".
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::appkit::update
{
struct Version
{
    unsigned major = 0, minor = 0, patch = 0;
};

// Lenient: an optional "v", up to three dot-separated parts of at most 6 digits (a seventh
// digit gives 0.0.0); reading stops at a third dot or any other character; missing parts are 0.
Version parseSemver (std::string_view text);

// parseSemver written as major.minor.patch.
std::string siteVersion (std::string_view text);

// Exactly an optional "v"/"V" and three runs of 1 to 6 digits separated by single dots.
bool isTriple (std::string_view text);

// remote must be a triple other than 0.0.0; a current that is empty or not a triple counts
// as older than any such remote; otherwise a plain comparison of the triples.
bool remoteIsNewer (std::string_view current, std::string_view remote);

// The site's "latest": a triple without "v", no leading zeros, not 0.0.0.
bool isSiteVersion (std::string_view text);

// One GitHub release considered: its trimmed tag, and whether it is neither a draft nor a
// pre-release.
struct Listed
{
    std::string_view tag;
    bool usable = false;
};

// The index of the highest usable release whose tag is the prefix followed by an optional "v"
// and a triple other than 0.0.0 (the first of equal versions wins), or -1.
int highestOf (const std::vector<Listed>& listed, std::string_view prefix);
} // namespace tarnwick::appkit::update
