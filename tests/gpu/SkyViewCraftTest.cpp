// SOLVANE_CRAFT_DEBUG in the live sky: the first pass comes after the debug gap, with the craft
// that the variable names, as in the picture sky.
#include "sky/CraftInfo.h"
#include "sky/SkyView.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace solvane::tests
{
namespace
{
using solvane::sky::SkyView;

TEST (SkyViewCraft, DebugFlightsStartAfterTwoSeconds)
{
    const struct
    {
        const char* value; // nullptr: unset
        bool flyingAtTwo;
        int craft; // the craft of the first pass, -1 any
    } cases[] = {
        { nullptr, false, -1 },
        { "0", false, -1 },
        { "kv207", true, 5 },
        { "city", true, 3 },
        { "every one", true, sky::debugOrder[0] },
    };
    for (const auto& c : cases)
    {
        std::optional<ScopedEnvironment> env;
        if (c.value != nullptr)
            env.emplace ("SOLVANE_CRAFT_DEBUG", c.value);
        SkyView view ("test");
        auto craft = view.craft();
        const auto label = c.value != nullptr ? c.value : "unset";
        for (int i = 0; i < 19; ++i)
            craft.step (0.1); // 1.9 s
        EXPECT_FALSE (craft.flying) << label;
        craft.step (0.15);
        EXPECT_EQ (craft.flying, c.flyingAtTwo) << label;
        if (c.craft >= 0)
        {
            EXPECT_EQ (craft.pass.craft, c.craft) << label;
        }
        // Without debugging the first pass is 10 to 20 s away.
        if (! c.flyingAtTwo)
        {
            for (int i = 0; i < 79; ++i)
                craft.step (0.1); // 9.95 s
            EXPECT_FALSE (craft.flying) << label;
        }
    }
}
} // namespace
} // namespace solvane::tests
