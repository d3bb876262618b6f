/*
 * Renders the parts of the picture sky with the live renderer into float pixels, turns them into
 * display colours and saves them as JPEGs, with a text file that gives their sizes and places.
 * Writer::run() takes the steps in order and stops at the first failure; the layout text grows
 * along the way and is saved last, once the pictures it describes exist. See-through parts are
 * stored as two stacked halves, colour above and alpha as grey below, since JPEG has no alpha
 * channel. The steps share the renderer, the layout text, the file count and the scale in perUnit.
 */
#include "Bake.h"

#include "Looks.h"

#include "sky/CraftInfo.h"
#include "sky/Scene.h"
#include "tools/egl/EglOffscreen.h"

#include <juce_graphics/juce_graphics.h>
#include <webp/encode.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace solvane::skybake
{
namespace
{
using Rgb3 = std::array<float, 3>;

constexpr int kRows = 300;     // the picture sky's clouds image, rows per view height
constexpr int kGroundH = 1140; // the ground picture's rows per view height
// 3648 / 1140 = 3.2, so the ground covers views up to 3.2 times as wide as high.
constexpr int kGroundW = 3648; // wide enough for the widest view at that height
// The index becomes the _t part of a cloud picture's name and the values go into the layout. The
// middle tone, 0.687, is also the one used for the lights, ground, planet and craft.
constexpr float kTones[] = { 0.0f, 0.687f, 1.0f };
// The index becomes the _a part of the name. Layers with a single amount use the middle one, 0.6.
constexpr float kAmounts[] = { 0.15f, 0.6f, 1.0f };
constexpr float kJpegQuality = 0.82f;

struct LayerSpec
{
    const char* name;
    // All three are in rows of a view kRows high, counted from its top: towers are 300 - 66 = 234
    // rows high and 1174 / 300 = 3.91 view heights wide.
    int top, bottom, width;
    // How many of kAmounts are baked; with 1 the name has no _a part.
    int amounts;
    int code; // the clouds shader's layer in a bake
    // Whether the second glow and the sun picture are made; the first glow is made for each layer.
    bool glowB, sun;
};

constexpr LayerSpec kLayers[] = {
    { "veils", 0, 195, 1182, 1, 1, false, false },
    { "towers", 66, 300, 1174, 3, 2, true, true },
    { "bank", 206, 300, 1134, 1, 3, true, true },
};

// Numbers for "layout.txt", the same in every locale: at most three decimals, no trailing zeros.
std::string number (double v)
{
    char text[32];
    // to_chars gives the shortest text that reads back as the same double. Rounding first drops
    // the tail a widened float brings, so 376.24f is written as 376.24. The longest such text is
    // 24 characters, which fits.
    const auto end = std::to_chars (text, text + sizeof text, std::round (v * 1000.0) / 1000.0).ptr;
    return std::string (text, end);
}

float toDisplay (float c)
{
    // A curve that compresses bright light and reaches white at 2: 2 * 1.5 / 3 = 1, while 1 gives
    // 0.625, or about 0.81 after the gamma. Brighter input ends above 1 and is cut later by the
    // clamps.
    c = c * (1.0f + c / 4.0f) / (1.0f + c);
    return std::pow (std::max (c, 0.0f), 1.0f / 2.2f);
}

Rgb3 toDisplay (const Rgb3& c)
{
    return { { toDisplay (c[0]), toDisplay (c[1]), toDisplay (c[2]) } };
}

std::uint8_t byteOf (float v)
{
    return static_cast<std::uint8_t> (std::clamp (std::lround (v * 255.0f), 0L, 255L));
}

float smoothstep (float a, float b, float x)
{
    const float t = std::clamp ((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Rgb3 lerp (const Rgb3& a, const Rgb3& b, float t)
{
    return { { a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t } };
}

Rgb3 linear (Rgb3 c)
{
    for (auto& v : c)
        v = std::pow (v, 2.2f);
    return c;
}

// The dusk behind the pictures (the shaders' skyColour), in linear light.
Rgb3 dusk (float y, float tone)
{
    // y is the height in view heights, 0 at the bottom. Each blend covers part of the one before,
    // so their order counts: colours[0] fades out by 0.55 and colours[1], at 92 % on the bottom
    // edge, by 0.36. If the shaders' colours change, these must follow, or see-through parts are
    // worked out against another sky than the one drawn.
    const auto colours = sky::SkyGl::skyColoursOf (tone, { 1.0f, 0.5411765f, 0.2392157f });
    Rgb3 c = lerp (linear ({ { 0.34f, 0.18f, 0.40f } }), linear ({ { 0.13f, 0.09f, 0.28f } }), smoothstep (0.12f, 0.55f, y));
    c = lerp (c, linear ({ { 0.045f, 0.035f, 0.13f } }), smoothstep (0.5f, 1.05f, y));
    c = lerp (c, colours[0], (1.0f - smoothstep (0.12f, 0.55f, y)) * 0.75f);
    return lerp (c, colours[1], (1.0f - smoothstep (0.0f, 0.36f, y)) * 0.92f);
}

// A premultiplied linear pixel as a premultiplied display pixel over the dusk `behind`: what
// drawn over that dusk gives the same colour as the live composite.
Rgb3 overDusk (const float* px, const Rgb3& behind)
{
    const float a = std::clamp (px[3], 0.0f, 1.0f);
    Rgb3 mixed {}, back = toDisplay (behind), out {};
    // The mixing is done in linear light, as the live composite does it. The display curve is not
    // linear, so mixing display colours would give other edges.
    for (int c = 0; c < 3; ++c)
        mixed[static_cast<std::size_t> (c)] = px[c] + behind[static_cast<std::size_t> (c)] * (1.0f - a);
    mixed = toDisplay (mixed);
    // Takes off the share of the background that drawing adds again. With alpha 1 this leaves the
    // pixel's own display colour; with alpha 0 and no light it leaves 0. A negative remainder
    // cannot be stored and becomes 0.
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = std::clamp (mixed[c] - back[c] * (1.0f - a), 0.0f, 1.0f);
    return out;
}

// A picture from float pixels (rows from the bottom) by a function of (pixel, column, row
// from the top) giving display RGB and alpha.
using Shade = std::function<std::array<float, 4> (const float* px, int x, int y)>;

juce::Image picture (const std::vector<float>& px, int w, int h, bool stacked, const Shade& shade)
{
    juce::Image image (juce::Image::RGB, w, stacked ? 2 * h : h, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Four floats a pixel, with the rows flipped: for h = 94 the picture's row 0 is read
            // from buffer row 93.
            const auto v = shade (&px[static_cast<std::size_t> (((h - 1 - y) * w + x) * 4)], x, y);
            data.setPixelColour (x, y, juce::Colour (byteOf (v[0]), byteOf (v[1]), byteOf (v[2])));
            if (stacked)
            {
                // The fourth value is used only here; shades for unstacked pictures just pass 1.
                const auto a = byteOf (v[3]);
                data.setPixelColour (x, y + h, juce::Colour (a, a, a));
            }
        }
    return image;
}

class Writer
{
public:
    Writer (sky::SkyGl& r, const juce::File& assets)
        : renderer (r),
          baked (assets.getChildFile ("sky/baked")),
          still (assets.getChildFile ("sky/still"))
    {
    }

    bool run()
    {
        if (! baked.createDirectory() || ! still.createDirectory())
            return fail ("cannot make " + baked.getFullPathName().toStdString());
        layout = "# picture sky layout, written by solvane_skybake\n";
        layout += "ground " + std::to_string (kGroundW) + " " + std::to_string (kGroundH) + "\n";
        // Must stay equal to the size backdrop() renders for the dawn, where the numbers are
        // written out again.
        layout += "dawn 570 285\n";
        return backdrop() && layers() && craft() && stillPicture()
               && save (baked.getChildFile ("layout.txt"), layout.data(), layout.size());
    }

private:
    bool fail (const std::string& why)
    {
        std::cerr << why << "\n";
        return false;
    }

    bool save (const juce::File& f, const void* data, std::size_t size)
    {
        if (! f.replaceWithData (data, size))
            return fail ("cannot write " + f.getFullPathName().toStdString());
        // Counts what goes into sky/baked. The still is written without save(), so it is not in
        // the total.
        ++files;
        return true;
    }

    bool jpeg (const std::string& name, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat format;
        format.setQuality (kJpegQuality);
        if (! format.writeImageToStream (image, out))
            return fail ("cannot encode " + name);
        return save (baked.getChildFile (name), out.getData(), out.getDataSize());
    }

    static sky::Scene sceneFor (float tone, float amount)
    {
        sky::Climate c;
        c.tone = tone;
        c.amount = amount;
        sky::Scene s;
        // settle() comes first and the lines after it override its outcome, so that pictures
        // differ only by tone, amount and what a caller sets afterwards.
        s.settle (c);
        s.drift = {};
        s.phase = {};
        // Neutral voices: the picture sky lays the voices' colours on through the light pictures.
        s.tintA = s.tintB = s.tintTop = { 0.55f, 0.55f, 0.6f };
        s.levels = {};
        s.voiceBShown = 0.0f;
        s.rose = 0.0f;
        return s;
    }

    std::vector<float> clouds (const sky::Scene& scene, const LayerSpec& l, int mode, int h)
    {
        egl::Target target (l.width, h, true);
        // Rows from the top become heights from the bottom: bank, rows 206 to 300, spans 0.313
        // down to 0.
        const float yBottom = 1.0f - static_cast<float> (l.bottom) / kRows;
        const float yTop = 1.0f - static_cast<float> (l.top) / kRows;
        // Layer and mode share one number. Codes run from 1 to 3 and modes from 0 to 3, so no two
        // pairs collide: bank with its second glow is 3 + 4 * 2 = 11. Mode 0 is the colour
        // picture.
        const std::array<float, 4> bake { { static_cast<float> (l.code + 4 * mode), yBottom,
                                            static_cast<float> (l.width) / kRows, yTop } };
        // The colour pictures keep the sun far away: the picture sky adds it by its sun picture.
        renderer.bakeClouds (scene, l.width, h, bake, { { 50.0f, 0.1f } });
        return target.floats();
    }

    bool layers()
    {
        // Colour pictures come to 9 for veils, 27 for towers and 9 for bank; with 1, 3 and 3 light
        // pictures that makes 52 files.
        for (const auto& l : kLayers)
        {
            const int h = l.bottom - l.top;
            const float yTop = 1.0f - static_cast<float> (l.top) / kRows;
            // Height of the middle of a picture row, hence the half: for towers yTop is 0.78 and
            // row 0 lies at 0.7783. The dusk must be taken at the height where the row will be
            // drawn.
            auto rowY = [yTop] (int y)
            { return yTop - (static_cast<float> (y) + 0.5f) / kRows; };
            for (int a = 0; a < l.amounts; ++a)
                for (int t = 0; t < 3; ++t)
                    for (int b = 0; b < 3; ++b)
                    {
                        auto scene = sceneFor (kTones[t], l.amounts > 1 ? kAmounts[a] : 0.6f);
                        // Set after sceneFor(), which zeroes it. The three stages are (0, 0),
                        // (1/3, 2/3) and (2/3, 4/3), the last component staying 0.
                        scene.phase = { { static_cast<float> (b) / 3.0f, 2.0f * static_cast<float> (b) / 3.0f, 0.0f } };
                        const auto px = clouds (scene, l, 0, h);
                        const float tone = kTones[t];
                        const auto image = picture (px, l.width, h, true, [&] (const float* p, int, int y)
                                                    {
                            const auto c = overDusk (p, dusk (rowY (y), tone));
                            return std::array<float, 4> { { c[0], c[1], c[2], std::clamp (p[3], 0.0f, 1.0f) } }; });
                        std::string name = l.name;
                        if (l.amounts > 1)
                            name += "_a" + std::to_string (a);
                        // Gives names such as towers_a2_t0_b1.jpg or veils_t0_b1.jpg.
                        name += "_t" + std::to_string (t) + "_b" + std::to_string (b) + ".jpg";
                        if (! jpeg (name, image))
                            return false;
                    }
            // The lights are baked once per layer, at the middle tone and amount and at phase 0.
            const auto scene = sceneFor (0.687f, 0.6f);
            const std::pair<const char*, int> lights[] = { { "_glowA", 1 }, { "_glowB", 2 }, { "_sun", 3 } };
            for (const auto& [suffix, mode] : lights)
            {
                if ((mode == 2 && ! l.glowB) || (mode == 3 && ! l.sun))
                    continue;
                // These values are stored as rendered, without toDisplay() or the dusk, and are
                // cut at 1.
                const auto px = clouds (scene, l, mode, h);
                const auto image = picture (px, l.width, h, false, [] (const float* p, int, int)
                                            { return std::array<float, 4> { { p[0], p[1], p[2], 1.0f } }; });
                if (! jpeg (std::string (l.name) + suffix + ".jpg", image))
                    return false;
            }
            layout += std::string ("layer ") + l.name + " " + std::to_string (l.top) + " " + std::to_string (l.bottom) + " "
                      + std::to_string (l.width) + "\n";
        }
        return true;
    }

    std::vector<float> sky (const sky::Scene& scene, int w, int h, float aspect, int mode, float dx, float dy)
    {
        egl::Target target (w, h, true);
        // The picture's height in view heights: 1140 / 1140 = 1 for the ground, 398 / 1140 = 0.349
        // for the planet. perUnit must be set before the call.
        renderer.bakeSky (scene, w, h, aspect, static_cast<float> (h) / static_cast<float> (perUnit), { { static_cast<float> (mode), dx, dy, 0.0f } });
        return target.floats();
    }

    bool backdrop()
    {
        const auto scene = sceneFor (0.687f, 0.6f);
        perUnit = kGroundH;
        const auto ground = sky (scene, kGroundW, kGroundH, 16.0f / 9.0f, 2, 0.0f, 0.0f);
        if (! jpeg ("ground.jpg", picture (ground, kGroundW, kGroundH, false, [] (const float* p, int, int)
                                           {
                const auto c = toDisplay ({ { p[0], p[1], p[2] } });
                return std::array<float, 4> { { c[0], c[1], c[2], 1.0f } }; })))
            return false;

        // The dawn: the low sun's glow alone, as light added to the ground.
        perUnit = 285;
        // Two renders of the same scene that differ only in mode, so their difference is the glow.
        const auto lit = sky (scene, 570, 285, 2.0f, 3, 0.0f, 0.0f);
        const auto dark = sky (scene, 570, 285, 2.0f, 2, 0.0f, 0.0f);
        if (! jpeg ("dawn.jpg", picture (lit, 570, 285, false, [&dark] (const float* p, int x, int y)
                                         {
                // The same pixel of the other render. The shade gets the row from the top, so it
                // is flipped again, 284 being the last of 285 rows.
                const auto* q = &dark[static_cast<std::size_t> (((284 - y) * 570 + x) * 4)];
                const auto a = toDisplay ({ { p[0], p[1], p[2] } }), b = toDisplay ({ { q[0], q[1], q[2] } });
                // Subtracted as display colours: 0.5 lit over 0.3 dark leaves 0.2, stored as 51.
                // Where the glow render is darker the result is 0.
                return std::array<float, 4> { { a[0] - b[0], a[1] - b[1], a[2] - b[2], 1.0f } }; })))
            return false;

        // The planet with its rings, over nothing; its centre at (0.63, 0.43) of a view one unit high.
        constexpr int kW = 753, kH = 398;
        constexpr float kCx = 376.24f, kCy = 198.8f;
        perUnit = kGroundH;
        // The lower left corner of the picture in the view, chosen so that the centre falls on
        // (0.63, 0.43). kCy counts from the top, so it is turned round first: dx is about 0.3 and
        // dy about 0.255.
        const float dx = 0.63f - kCx / kGroundH, dy = 0.43f - (static_cast<float> (kH) - kCy) / kGroundH;
        const auto planet = sky (scene, kW, kH, 1.0f, 1, dx, dy);
        if (! jpeg ("planet.jpg", picture (planet, kW, kH, true, [&] (const float* p, int, int y)
                                           {
                // Height of the row's middle in the whole view; the bottom row, y = 397, lies half
                // a row above dy.
                const float sy = dy + (static_cast<float> (kH - y) - 0.5f) / kGroundH;
                const auto c = overDusk (p, dusk (sy, 0.687f));
                return std::array<float, 4> { { c[0], c[1], c[2], std::clamp (p[3], 0.0f, 1.0f) } }; })))
            return false;
        layout += "planet " + std::to_string (kW) + " " + std::to_string (kH) + " " + number (kCx) + " " + number (kCy) + "\n";
        layout += "clouds " + std::to_string (kRows) + "\n";
        layout += "tones " + number (kTones[0]) + " " + number (kTones[1]) + " " + number (kTones[2]) + "\n";
        layout += "amounts " + number (kAmounts[0]) + " " + number (kAmounts[1]) + " " + number (kAmounts[2]) + "\n";
        return true;
    }

    bool craft()
    {
        for (int c = 0; c < sky::kCraftCount; ++c)
        {
            const auto& row = sky::craftInfo[static_cast<std::size_t> (c)];
            // A craft has four sprites per variant, two directions each near and far; a farOnly
            // one has just the two far ones.
            for (int v = 0; v < row.variants; ++v)
                for (int side = 0; side < 2; ++side)
                    for (int far = row.farOnly ? 1 : 0; far < 2; ++far)
                        if (! sprite (c, v, side == 1, far == 1))
                            return false;
        }
        return true;
    }

    bool sprite (int c, int variant, bool rightward, bool far)
    {
        const auto& row = sky::craftInfo[static_cast<std::size_t> (c)];
        auto scene = sceneFor (0.687f, 0.6f);
        // Replaces the neutral colour from sceneFor(), as craft are baked with the tint of default
        // settings.
        scene.tintA = sky::Scene::targetOf ({}).tintA;
        egl::holdCraft (scene, c, variant, rightward, far);
        sky::SkyGl::CraftShot shot;
        if (! renderer.bakeCraft (scene, kGroundW, kGroundH, shot))
            return fail (std::string ("no picture of ") + row.name);
        const auto pose = scene.craft.pose();
        const auto image = picture (shot.rgba, shot.width, shot.height, true, [&] (const float* p, int, int y)
                                    {
            // y0 counts from the bottom of the view. With y0 = 500 and a height of 40, the top row
            // lies at 539.5 / 1140 = 0.473.
            const float sy = (static_cast<float> (shot.y0 + shot.height - y) - 0.5f) / kGroundH;
            const auto col = overDusk (p, dusk (sy, 0.687f));
            return std::array<float, 4> { { col[0], col[1], col[2], std::clamp (p[3], 0.0f, 1.0f) } }; });
        const std::string file = std::string ("craft_") + row.name + "_v" + std::to_string (variant) + (rightward ? "_r" : "_l")
                                 + (far ? "_far" : "_near");
        // The craft's position inside its cut-out, in pixels from the left here and from the top
        // below. If pose.y falls on row 520 of the view, with y0 = 500 and a height of 40, the
        // anchor is 20 rows down.
        const float anchorX = pose.x * kGroundW - static_cast<float> (shot.x0);
        const float anchorY = static_cast<float> (shot.y0 + shot.height) - pose.y * kGroundH;
        // The height is that of one half of the stacked picture. Anchors are whole pixels, the
        // size is in ground pixels, and the file name goes without its ending.
        layout += "craft " + file + " " + std::to_string (c) + " " + std::to_string (variant) + " " + (rightward ? "1" : "0") + " "
                  + (far ? "1" : "0") + " " + std::to_string (shot.width) + " " + std::to_string (shot.height) + " "
                  + number (std::round (anchorX)) + " " + number (std::round (anchorY)) + " "
                  + number (static_cast<double> (pose.size) * kGroundW) + " " + number (pose.angle) + "\n";
        return jpeg (file + ".jpg", image);
    }

    bool stillPicture()
    {
        Look l;
        l.name = "still";
        l.craft = 0;
        auto image = liveFrame (renderer, sceneOf (l), 1600, 900);
        // Packed red, green, blue with no padding, top row first, which is what the encoder is
        // told by the stride of 1600 * 3.
        std::vector<std::uint8_t> rgb (1600 * 900 * 3);
        {
            juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < 900; ++y)
                for (int x = 0; x < 1600; ++x)
                {
                    const auto c = data.getPixelColour (x, y);
                    auto* p = &rgb[static_cast<std::size_t> ((y * 1600 + x) * 3)];
                    p[0] = c.getRed();
                    p[1] = c.getGreen();
                    p[2] = c.getBlue();
                }
        }
        std::uint8_t* out = nullptr;
        // Returns 0 on failure. The library allocates the output, so it must go back through
        // WebPFree; out starts as null so that this also holds when nothing was made.
        const auto size = WebPEncodeRGB (rgb.data(), 1600, 900, 1600 * 3, 80.0f, &out);
        const bool ok = size > 0 && still.getChildFile ("still.webp").replaceWithData (out, size);
        WebPFree (out);
        return ok || fail ("cannot write the still picture");
    }

    sky::SkyGl& renderer;
    juce::File baked, still;
    std::string layout;
    int files = 0;
    // Pixel rows per view height for the next sky() call; backdrop() changes it between pictures.
    int perUnit = kGroundH;

public:
    int written() const { return files; }
};
} // namespace

int write (sky::SkyGl& renderer, const juce::File& assets)
{
    Writer writer (renderer, assets);
    // The reason has already been printed by fail(). Files written before the failure stay in
    // place.
    if (! writer.run())
        return 1;
    std::cout << writer.written() << " files in " << assets.getChildFile ("sky/baked").getFullPathName() << "\n";
    return 0;
}
} // namespace solvane::skybake
