#pragma once
// Solvane's product card. The maker's web site host comes from the build (SOLVANE_SITE_HOST).
#include "update/ProductCard.h"

#ifndef SOLVANE_SITE_HOST
#error "SOLVANE_SITE_HOST must be set by the build"
#endif

namespace solvane
{
inline constexpr std::string_view kSiteHost = SOLVANE_SITE_HOST;

extern const tarnwick::appkit::ProductCard kCard;

// The running version, as the update check and the about panel show it.
inline constexpr const char* kVersion = "v0.1.4";
} // namespace solvane
