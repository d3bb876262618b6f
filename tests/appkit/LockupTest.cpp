/*
 * Checks the layout of two stacked lines, brand above name, in a block of a given height: how
 * large the name becomes, where both baselines sit and which requests are refused. Each test takes
 * the same valid request and changes only what it needs. The result is plain numbers with a valid
 * flag, so no font or drawing is involved.
 */
#include <gtest/gtest.h>

#include "appkit/Lockup.h"

#include <limits>

namespace solvane::tests
{
using tarnwick::appkit::chrome::Lockup;
using tarnwick::appkit::chrome::lockup;
using tarnwick::appkit::chrome::LockupRequest;

namespace
{
// Inks measured at height 100: the brand line 300 wide, 70 up; the name line 35 up, 5 down.
LockupRequest request (float nameWidth)
{
    LockupRequest q;
    q.size = 40.0f;
    q.scale = 0.25f;
    // Ink sizes shrink by drawn height / refHeight. The brand is 40 x 0.25 = 10 high, so its ink
    // becomes 30 wide and 7 up.
    q.refHeight = 100.0f;
    q.brandInk = { 300.0f, 70.0f, 20.0f };
    q.nameInk = { nameWidth, 70.0f, 20.0f };
    q.ascender = 0.8f;
    q.descender = 0.2f;
    // The gap is a fraction of the brand's height, here 0.3 x 10 = 3, and is measured from the
    // brand's baseline.
    q.gap = 0.3f;
    q.nameScaleMax = 1.6f;
    return q;
}
} // namespace

TEST (Lockup, NameScaleFollowsTheInkRatioWithinItsLimits)
{
    struct Case
    {
        float nameWidth;
        float nameScale;
        int limit;
    };
    // The name's scale is brand width / name width, held between 0.9 and nameScaleMax: 300 / 250 =
    // 1.2 stays, 300 / 3000 = 0.1 is raised to 0.9 and 300 / 30 = 10 is lowered to 1.6.
    const Case cases[] = {
        { 300.0f, 1.0f, Lockup::kAsIs },    // same ink width: same height
        { 250.0f, 1.2f, Lockup::kAsIs },    // narrower name grows
        { 3000.0f, 0.9f, Lockup::kRaised }, // much wider name: not below 0.9
        { 30.0f, 1.6f, Lockup::kLowered },  // much narrower name: not above the maximum
    };
    for (const auto& c : cases)
    {
        const auto l = lockup (request (c.nameWidth));
        ASSERT_TRUE (l.valid) << c.nameWidth;
        EXPECT_NEAR (l.nameScale, c.nameScale, 1e-5f) << c.nameWidth;
        EXPECT_EQ (l.limit, c.limit) << c.nameWidth;
        // The ratio is reported before limiting, so the 3000 wide name still shows 0.1.
        EXPECT_FLOAT_EQ (l.ratio, 300.0f / c.nameWidth);
        EXPECT_FLOAT_EQ (l.brandHeight, 10.0f);
        EXPECT_FLOAT_EQ (l.nameHeight, 10.0f * l.nameScale);
        EXPECT_FLOAT_EQ (l.brandWidth, 30.0f);
        // The width follows the limited height. At 250 it is 250 x 12 / 100 = 30, equal to the
        // brand; at 3000 it is 270, far wider than the brand.
        EXPECT_FLOAT_EQ (l.nameWidth, c.nameWidth * l.nameHeight / 100.0f);
    }
}

TEST (Lockup, BlockIsCentredOnItsInk)
{
    const auto l = lockup (request (250.0f)); // name at 12 px
    ASSERT_TRUE (l.valid);
    // ink height = (0.7 + 0.3) x 10 + (0.7 + 0.2) x 12 = 20.8; top = (40 - 20.8) / 2 = 9.6
    EXPECT_NEAR (l.brandBaseline, 9.6f + 7.0f, 1e-4f);
    // Brand baseline, then the gap of 3, then the name's ascent of 0.7 x 12 = 8.4, which gives 28.
    EXPECT_NEAR (l.nameBaseline, 16.6f + 3.0f + 8.4f, 1e-4f);
    // The name's ink bottom lies as far above the block's bottom as the brand's top below its top.
    EXPECT_NEAR (40.0f - (l.nameBaseline + 0.2f * 12.0f), 9.6f, 1e-4f);
}

TEST (Lockup, InvalidRequestsGiveNoLockup)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this function pointer, so infinity and NaN have to
        // arrive as arguments.
        void (*spoil) (LockupRequest&, float, float);
    };
    // NaN makes every ordered comparison false, so a check that only refuses x < 0 would let it
    // pass. The last two cases break different height limits: scale 0.5 reserves 2.7 x 20 = 54 of
    // 40, while a descent of 200 keeps the reserve at 27 but makes the ink 10 + 2.7 x 12 = 42.4
    // high.
    const Case cases[] = {
        { "size 0", [] (LockupRequest& q, float, float)
          { q.size = 0.0f; } },
        { "negative scale", [] (LockupRequest& q, float, float)
          { q.scale = -1.0f; } },
        { "refHeight 0", [] (LockupRequest& q, float, float)
          { q.refHeight = 0.0f; } },
        { "brand width 0", [] (LockupRequest& q, float, float)
          { q.brandInk.width = 0.0f; } },
        { "name width 0", [] (LockupRequest& q, float, float)
          { q.nameInk.width = 0.0f; } },
        { "brand ascent 0", [] (LockupRequest& q, float, float)
          { q.brandInk.ascent = 0.0f; } },
        { "name ascent 0", [] (LockupRequest& q, float, float)
          { q.nameInk.ascent = 0.0f; } },
        { "ascender 0", [] (LockupRequest& q, float, float)
          { q.ascender = 0.0f; } },
        { "negative name descent", [] (LockupRequest& q, float, float)
          { q.nameInk.descent = -1.0f; } },
        { "negative descender", [] (LockupRequest& q, float, float)
          { q.descender = -0.1f; } },
        { "negative gap", [] (LockupRequest& q, float, float)
          { q.gap = -0.1f; } },
        { "name scale max below 0.9", [] (LockupRequest& q, float, float)
          { q.nameScaleMax = 0.89f; } },
        { "huge size", [] (LockupRequest& q, float, float)
          { q.size = 1e30f; } },
        { "infinite width", [] (LockupRequest& q, float i, float)
          { q.brandInk.width = i; } },
        { "NaN gap", [] (LockupRequest& q, float, float n)
          { q.gap = n; } },
        { "NaN size", [] (LockupRequest& q, float, float n)
          { q.size = n; } },
        { "reserved height over the block", [] (LockupRequest& q, float, float)
          { q.scale = 0.5f; } },
        { "ink height over the block", [] (LockupRequest& q, float, float)
          { q.nameInk.descent = 200.0f; } },
    };
    for (const auto& c : cases)
    {
        // A fresh request for each case keeps one spoiled field from leaking into the next.
        auto q = request (250.0f);
        c.spoil (q, inf, nan);
        EXPECT_FALSE (lockup (q).valid) << c.what;
    }
    // Zero is allowed where the request says "0 or above".
    auto q = request (250.0f);
    q.nameInk.descent = 0.0f;
    q.descender = 0.0f;
    q.gap = 0.0f;
    // The smallest accepted maximum, as 0.89 is refused above; the lower and upper limits are then
    // equal.
    q.nameScaleMax = 0.9f;
    EXPECT_TRUE (lockup (q).valid);
}

TEST (Lockup, FitHasATinyTolerance)
{
    // reserved = (1.6 x 1.0 + 0.8 + 0.3) x brandHeight = 2.7 x 40 x scale; exactly the size at scale 1/2.7.
    auto q = request (250.0f);
    // Small inks keep the ink height near 8, so the reserved height alone decides the outcome.
    q.nameInk.descent = 0.0f;
    q.brandInk.ascent = 10.0f;
    q.nameInk.ascent = 10.0f;
    q.scale = 1.0f / 2.7f;
    EXPECT_TRUE (lockup (q).valid);
    // A thousandth more reserves about 40.04, which is already beyond the tolerance.
    q.scale = 1.0f / 2.7f * 1.001f;
    EXPECT_FALSE (lockup (q).valid);
}
} // namespace solvane::tests
