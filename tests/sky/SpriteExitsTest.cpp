// Nozzle lines whose exhaust direction is zero: the flames keep a way to point (a zero direction
// would leave the sprite shader nothing to normalise and black out the sprite's rectangle).
#include "sky/Sprites.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
using namespace solvane::sky;

TEST (SpriteExits, AZeroExhaustDirectionKeepsTheOneBefore)
{
    const std::string text = "nozzle_kv31_r_400_1 19 46 5 0 0 0\n"
                             "nozzle_kv207_l_400_1 19 46 5 -997 72 0\n"
                             "nozzle_kv207_l_400_2 30 60 4 0 0 0\n"
                             "nozzle_kv100_r_400_1 19 46 5 0 -0 0\n"
                             "nozzle_kv100_l_400_1 19 46 5 0.0001 0 0\n";
    const struct
    {
        const char* key;
        std::size_t count;
        float exhaustX, exhaustY;
    } cases[] = {
        { "kv31_r_400", 1, -1.0f, 0.0f },      // the default
        { "kv207_l_400", 2, -0.997f, 0.072f }, // the line before
        { "kv100_r_400", 1, -1.0f, 0.0f },
        { "kv100_l_400", 1, -1.0f, 0.0f }, // far too short to point anywhere
    };
    for (const auto& c : cases)
    {
        const auto exits = parseNozzles (text, c.key, -1.0f, 0.0f);
        EXPECT_EQ (exits.nozzles.size(), c.count) << c.key;
        EXPECT_FLOAT_EQ (exits.exhaustX, c.exhaustX) << c.key;
        EXPECT_FLOAT_EQ (exits.exhaustY, c.exhaustY) << c.key;
    }
}
} // namespace
} // namespace solvane::tests
