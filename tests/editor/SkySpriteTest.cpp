// The craft's sprite is held decoded only around its pass: decoded on a worker within a second
// before the pass starts, shown while it flies, dropped when it is over.
#include "Fixtures.h"
#include "SkyPicturesFixture.h"

#include "support/ScopedEnvironment.h"

namespace solvane::tests
{
namespace
{
using sky::SkyPictures;

TEST (SkySprites, DecodedAheadOfThePassAndDroppedAfterIt)
{
    constexpr int kCraft = 4; // the fixture's one craft: the schedule picks no other
    const ScopedEnvironment schedule ("SOLVANE_CRAFT_DEBUG", "0");
    // A sprite for every variant and side the pass may draw.
    auto set = PictureSet::make();
    auto& layout = set.files["layout.txt"];
    for (const char* line : { "craft craft_kv31_v0_l_near 4 1 0 0 40 10 20 5 30 -0\n", "craft craft_kv31_v0_l_near 4 0 1 0 40 10 20 5 30 0\n",
                              "craft craft_kv31_v0_l_near 4 1 1 0 40 10 20 5 30 0\n" })
        layout.insert (layout.end(), line, line + std::strlen (line));
    SkyPictures sky (set.load());
    sky.waitForSet();
    sky.setSize (136, 58);
    const auto& craft = sky.sceneNow().craft;

    sky.advance (0.1);
    EXPECT_EQ (sky.spriteHeld(), -1) << "no pass within a second";

    int steps = 0;
    while (craft.next - craft.clock > 0.9 && ++steps < 300)
        sky.advance (0.1);
    ASSERT_FALSE (craft.flying);
    sky.waitForSprite();
    EXPECT_EQ (sky.spriteHeld() / 8, kCraft) << "decoded before the pass starts";

    steps = 0;
    while (! craft.flying && ++steps < 100)
        sky.advance (0.1);
    ASSERT_TRUE (craft.flying);
    EXPECT_EQ (sky.spriteHeld() / 8, kCraft) << "held while it flies";

    steps = 0;
    while (craft.flying && ++steps < 2000)
        sky.advance (0.1);
    ASSERT_FALSE (craft.flying);
    ASSERT_GT (craft.next - craft.clock, 1.0);
    EXPECT_EQ (sky.spriteHeld(), -1) << "dropped after the pass";
}
} // namespace
} // namespace solvane::tests
