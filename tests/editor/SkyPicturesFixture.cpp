/*
 * Builds a complete picture set in memory, as JPEG bytes and a layout text keyed by file name. The
 * layers' tops, bottoms and widths are derived from the clouds' height, written to the layout and
 * then used to draw the pictures, so text and pictures agree and have to change together. Cloud,
 * planet and craft pictures carry their alpha as a second half below the colour, which doubles
 * their height; ground, dawn and light pictures are one plain colour.
 */
#include "SkyPicturesFixture.h"

namespace solvane::tests
{
sky::SkyPictures::Bytes jpegOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    jpeg.writeImageToStream (image, out);
    const auto* b = static_cast<const std::uint8_t*> (out.getData());
    return { b, b + out.getDataSize() };
}

namespace
{
juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

// Colour over alpha: a cloud of the colour whose alpha rises across the picture's width and
// falls to nothing in its last quarter, so that the drift moves it.
juce::Image stacked (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, w, 2 * h, true);
    for (int x = 0; x < w; ++x)
    {
        // For w = 40 the ramp spans 30 columns: x = 0 gives 64, x = 29 gives 64 + 184 = 248, and x
        // = 30 onwards gives 0. At w = 1 the span is 0, so the condition fails before the division
        // by it is reached.
        const int a = x < w * 3 / 4 ? 64 + 191 * x / (w * 3 / 4) : 0;
        for (int y = 0; y < h; ++y)
        {
            // The colour is dimmed by the same ramp as the alpha, so it is black where the cloud
            // is absent.
            image.setPixelAt (x, y, colour.withMultipliedBrightness ((float) a / 255.0f));
            image.setPixelAt (x, y + h, juce::Colour::greyLevel ((float) a / 255.0f));
        }
    }
    return image;
}
} // namespace

PictureSet PictureSet::make (int H)
{
    PictureSet set;
    // H = 30 gives widths 67, 63 and 61, and rows 0-20, 6-30 and 20-30. Three different widths
    // keep the layers from sharing one period.
    const int widths[3] { 2 * H + 7, 2 * H + 3, 2 * H + 1 };
    const int tops[3] { 0, H / 5, H * 2 / 3 }, bottoms[3] { H * 2 / 3, H, H };
    const char* names[3] { "veils", "towers", "bank" };
    std::string layout = "# a small picture set for the tests\nground 64 20\ndawn 16 8\nplanet 16 8 8 4\n";
    layout += "clouds " + std::to_string (H) + "\ntones 0 0.687 1\namounts 0.15 0.6 1\n";
    for (int i = 0; i < 3; ++i)
        layout += "layer " + std::string (names[i]) + " " + std::to_string (tops[i]) + " " + std::to_string (bottoms[i]) + " "
                  + std::to_string (widths[i]) + "\n";
    layout += "craft craft_kv31_v0_l_near 4 0 0 0 40 10 20 5 30 -0\n";
    set.files["layout.txt"] = { layout.begin(), layout.end() };

    set.files["ground.jpg"] = jpegOf (filled (64, 20, juce::Colour (0xff203040)));
    set.files["dawn.jpg"] = jpegOf (filled (16, 8, juce::Colour (0xff803010)));
    set.files["planet.jpg"] = jpegOf (stacked (16, 8, juce::Colour (0xffa0a0c0)));
    set.files["craft_kv31_v0_l_near.jpg"] = jpegOf (stacked (40, 10, juce::Colours::white));
    for (int i = 0; i < 3; ++i)
    {
        const int w = widths[i], h = bottoms[i] - tops[i];
        // The towers alone come in three amounts, with "_a" in their names: 9 + 27 + 9 = 45 cloud
        // pictures.
        const int amounts = i == 1 ? 3 : 1;
        for (int a = 0; a < amounts; ++a)
            for (int t = 0; t < 3; ++t)
                for (int b = 0; b < 3; ++b)
                {
                    auto name = std::string (names[i]) + (amounts > 1 ? "_a" + std::to_string (a) : "") + "_t"
                                + std::to_string (t) + "_b" + std::to_string (b) + ".jpg";
                    // Tone sets red (60, 150, 240), amount green (60, 120, 180) and billow blue
                    // (80, 120, 160), all within a byte.
                    const auto colour = juce::Colour ((juce::uint8) (60 + 90 * t), (juce::uint8) (60 + 60 * a),
                                                      (juce::uint8) (80 + 40 * b));
                    set.files[name] = jpegOf (stacked (w, h, colour));
                }
        for (const char* light : { "_glowA.jpg", "_glowB.jpg", "_sun.jpg" })
            set.files[names[i] + std::string (light)] = jpegOf (filled (w, h, juce::Colour (0xff606060)));
    }
    return set;
}
} // namespace solvane::tests
