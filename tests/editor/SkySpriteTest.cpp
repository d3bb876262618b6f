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

// The fixture's set with a sprite of craft 4 for every variant and side a pass may draw.
PictureSet withSprites()
{
    auto set = PictureSet::make();
    auto& layout = set.files["layout.txt"];
    for (const char* line : { "craft craft_kv31_v0_l_near 4 1 0 0 40 10 20 5 30 -0\n", "craft craft_kv31_v0_l_near 4 0 1 0 40 10 20 5 30 0\n",
                              "craft craft_kv31_v0_l_near 4 1 1 0 40 10 20 5 30 0\n" })
        layout.insert (layout.end(), line, line + std::strlen (line));
    return set;
}

juce::Image frameOf (SkyPictures& sky)
{
    juce::Image image (juce::Image::RGB, sky.getWidth(), sky.getHeight(), true);
    juce::Graphics g (image);
    sky.paintEntireComponent (g, false);
    return image;
}

TEST (SkySprites, DecodedAheadOfThePassAndDroppedAfterIt)
{
    constexpr int kCraft = 4; // the fixture's one craft: the schedule picks no other
    const ScopedEnvironment schedule ("SOLVANE_CRAFT_DEBUG", "0");
    const auto set = withSprites();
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

// A frame with the craft drawn (the clouds then go over the frame itself) differs from the same
// frame without a craft only in the columns the sprite covers.
TEST (SkySprites, TheCraftChangesOnlyWhereItFlies)
{
    const ScopedEnvironment schedule ("SOLVANE_CRAFT_DEBUG", "0");
    auto bare = PictureSet::make();
    bare.files.erase ("craft_kv31_v0_l_near.jpg");
    SkyPictures with (withSprites().load()), without (bare.load());
    for (auto* sky : { &with, &without })
    {
        sky->waitForSet();
        sky->setSize (301, 120);
    }
    const auto& craft = with.sceneNow().craft;
    int steps = 0;
    while ((! craft.flying || craft.clock - craft.start < 2.0) && ++steps < 400)
        for (auto* sky : { &with, &without })
            sky->advance (0.1);
    with.waitForSprite();
    ASSERT_GE (with.spriteHeld(), 0);
    const auto a = frameOf (with), b = frameOf (without);
    int columns = 0;
    for (int x = 0; x < a.getWidth(); ++x)
    {
        bool differs = false;
        for (int y = 0; y < a.getHeight() && ! differs; ++y)
            differs = a.getPixelAt (x, y) != b.getPixelAt (x, y);
        columns += differs ? 1 : 0;
    }
    EXPECT_GT (columns, 0) << "the craft shows";
    EXPECT_LT (columns, a.getWidth() / 2) << "the frame away from the craft is as without it";
}
} // namespace
} // namespace solvane::tests
