// The clouds composition two pixels at a time: an odd width ends on one pixel alone, which must
// come out as it does inside a wider image, and must not read past the image's end (the memory
// checker's run of this program catches an over-read).
#include "Fixtures.h"
#include "SkyPicturesFixture.h"

namespace solvane::tests
{
namespace
{
using sky::Climate;
using sky::SkyPictures;

// The clouds of a view `w` wide and as high as the clouds (so the clouds are `w` wide), the
// voices loud enough for both glows, without a clear band.
juce::Image cloudsAt (const PictureSet& set, int w, int h)
{
    SkyPictures sky (set.load());
    sky.waitForSet();
    sky.setSize (w, h);
    Climate climate;
    climate.freeze = true; // no drift: every width sees the same layer columns
    const sky::Weather loud { { { 0.3f, 0.3f, 0.5f, 0.4f } }, false };
    sky.climate = climate;
    sky.weather = [loud]
    { return loud; };
    for (int i = 0; i < 40; ++i) // long enough for the flash of the voices' onset to fade
        sky.advance (0.1);
    return sky.cloudsImage().createCopy();
}

TEST (SkyOddWidth, TheLastPixelOfAnOddWidthIsComposedAsInsideAWiderImage)
{
    constexpr int kHeight = 30;
    auto set = PictureSet::make (kHeight);
    // The sun's strength depends on the image's width; without it a column's pixels do not.
    for (const char* layer : { "veils", "towers", "bank" })
        set.files.erase (std::string (layer) + "_sun.jpg");
    for (const int w : { 1, 3, 61, 705 })
    {
        const auto odd = cloudsAt (set, w, kHeight), even = cloudsAt (set, w + 1, kHeight);
        ASSERT_EQ (odd.getWidth(), w);
        ASSERT_EQ (even.getWidth(), w + 1);
        int lit = 0, differ = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto a = odd.getPixelAt (x, y).getARGB(), b = even.getPixelAt (x, y).getARGB();
                differ += a != b ? 1 : 0;
                lit += x == w - 1 && (a >> 24) > 0 ? 1 : 0;
            }
        EXPECT_EQ (differ, 0) << "width " << w;
        EXPECT_GT (lit, 0) << "width " << w << ": the last column holds clouds";
    }
}
} // namespace
} // namespace solvane::tests
