#pragma once
// The craft schedule's debug code from the value of SOLVANE_CRAFT_DEBUG: off when unset, empty
// or "0"; a craft's exact name always flies that craft; anything else cycles through them.
#include "sky/CraftInfo.h"

#include <string_view>

namespace solvane::sky
{
inline int craftDebugCode (const char* value)
{
    if (value == nullptr)
        return 0;
    const std::string_view v (value);
    if (v.empty() || v == "0")
        return 0;
    for (int i = 0; i < kCraftCount; ++i)
        if (v == craftInfo[(size_t) i].name)
            return i + 2;
    return 1;
}
} // namespace solvane::sky
