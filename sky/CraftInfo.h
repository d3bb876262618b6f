#pragma once
// The seven craft that cross the sky. A craft's index in craftInfo is its number everywhere
// (schedule, sprites, baked pictures, debug codes).
#include <array>

namespace solvane::sky
{
struct CraftRow
{
    const char* name;     // also the craft's name in SOLVANE_CRAFT_DEBUG
    bool threeD;          // a mesh model; otherwise a 2-D sprite craft
    const char* fileBase; // a 3-D craft reads fileBase + ".mesh" and fileBase + ".txt"
    float weight;         // weight in the random pick
    bool farOnly;         // never flies near
    float size[2];        // near, far: a fraction of the view's width
    int variants;
};

inline constexpr int kCraftCount = 7;

inline constexpr std::array<CraftRow, kCraftCount> craftInfo { {
    { "caravan", true, "caravan", 3.0f, false, { 0.36f, 0.22f }, 1 },
    { "barge", true, "acid_barge", 1.8f, false, { 0.24f, 0.15f }, 1 },
    { "greenhouse", true, "greenhouse", 1.4f, false, { 0.17f, 0.11f }, 1 },
    { "city", true, "airship_city", 0.7f, true, { 0.30f, 0.30f }, 1 },
    { "kv31", false, "kv31", 1.2f, false, { 0.12f, 0.07f }, 1 },
    { "kv207", false, "kv207", 1.2f, false, { 0.13f, 0.075f }, 1 },
    { "kv100", false, "kv100", 1.2f, false, { 0.13f, 0.075f }, 2 },
} };

// The order in which the cycling debug mode shows the craft: 3-D and 2-D in turn.
inline constexpr std::array<int, kCraftCount> debugOrder { { 0, 4, 1, 5, 2, 6, 3 } };
} // namespace solvane::sky
