/*
 * Paints the craft pictures with JUCE paths and gradients and converts pictures to and from WebP.
 * paintSprites runs one painter per design, nose to the right, filling a hull and a glow picture
 * and returning the engine exits. makeSprite then derives a leftward and a rightward sprite from
 * that one painting, mirroring the pictures, exits and exhaust together so that they stay aligned.
 * nozzlesText matches sprites and byte sizes by index, so its three lists must share one order.
 */
#include "Sprites.h"

#include "Numbers.h"

#include <cmath>

#include <webp/decode.h>
#include <webp/encode.h>

namespace solvane::art
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Path;

// One row of the table in paintSprites. Two rows may share a base, as the kv100 pair does; the
// variant letter then keeps their keys and file names apart.
struct Design
{
    const char* base;
    const char* skin;
    const char* right; // direction words
    const char* left;
    int width, height;
};

// The painter of one craft, nose to the right; fills the hull and glow pictures and returns
// the engine exits (on the hull, at its tail).
using Painter = std::vector<Nozzle> (*) (juce::Graphics& hull, juce::Graphics& glow, float w, float h);

// A round light that fades from the full colour at its centre to nothing at radius r.
void glowSpot (juce::Graphics& g, float x, float y, float r, Colour c)
{
    // The second point only sets the radius of the radial gradient. It uses the same colour at
    // zero alpha, so the hue stays put while the light fades.
    ColourGradient grad (c, x, y, c.withAlpha (0.0f), x + r, y, true);
    g.setGradientFill (grad);
    g.fillEllipse (x - r, y - r, 2 * r, 2 * r);
}

// Light from above and a warm rim from the low sun behind: a vertical gradient over the shape.
void shade (juce::Graphics& g, const Path& p, Colour top, Colour bottom, Colour rim)
{
    // The gradient spans the shape's own bounds, so a small part runs through the whole range from
    // top to bottom colour just as a large one does.
    const auto b = p.getBounds();
    ColourGradient grad (top, 0, b.getY(), bottom, 0, b.getBottom(), false);
    // A brighter band 12% of the way down reads as the lit upper edge. On a shape from y 14 to 30
    // it lies near y 16.
    grad.addColour (0.12, top.brighter (0.25f));
    g.setGradientFill (grad);
    g.fillPath (p);
    g.setColour (rim.withAlpha (0.55f));
    // The stroke is centred on the outline, so the rim reaches about 0.6 pixels outside the filled
    // shape.
    g.strokePath (p, juce::PathStrokeType (1.2f));
}

// Draws one seam per x, its y1 end 6 pixels nearer the tail. Callers may pass a y range taller
// than the hull, because the clip trims the lines to the shape.
void panelLines (juce::Graphics& g, const Path& clip, Colour c, std::initializer_list<float> xs, float y0, float y1)
{
    // Restores the clip region on return; without it, whatever the painter draws next would be cut
    // to this shape too.
    juce::Graphics::ScopedSaveState s (g);
    g.reduceClipRegion (clip);
    g.setColour (c);
    for (float x : xs)
        g.drawLine (x, y0, x - 6, y1, 1.0f);
}

// A dart: long black fuselage, a swept canopy, a dorsal fin and two engine exits.
std::vector<Nozzle> paintKv31 (juce::Graphics& g, juce::Graphics& glow, float w, float h)
{
    // Only the nose and the wing tips follow w and h. The other coordinates are fixed pixels for
    // the size in the design table, so changing that size does not scale the craft.
    Path body;
    body.startNewSubPath (24, 34);
    body.cubicTo (120, 22, 260, 26, 330, 36);
    body.cubicTo (370, 41, 398, 46, w - 4, 50);
    body.cubicTo (380, 56, 330, 62, 250, 64);
    body.lineTo (120, 66);
    body.cubicTo (70, 66, 40, 64, 24, 62);
    body.closeSubPath();
    Path fin;
    fin.startNewSubPath (40, 36);
    fin.lineTo (64, 8);
    fin.lineTo (92, 8);
    fin.lineTo (118, 30);
    fin.closeSubPath();
    Path wing;
    wing.startNewSubPath (120, 60);
    wing.lineTo (210, 60);
    wing.lineTo (150, h - 6);
    wing.lineTo (96, h - 6);
    wing.closeSubPath();
    Path engine;
    engine.addRoundedRectangle (12.0f, 36.0f, 70.0f, 28.0f, 8.0f);

    const Colour top (0xff3a3f4a), bottom (0xff0c0d11), rim (0xffffb27a);
    // Later shapes cover earlier ones: the body hides the roots of the wing and fin, and the
    // engine housing lies over the body's tail.
    shade (g, wing, top.darker (0.3f), bottom, rim);
    shade (g, fin, top, bottom.brighter (0.1f), rim);
    shade (g, body, top, bottom, rim);
    shade (g, engine, Colour (0xff2a2d34), Colour (0xff08090b), rim);
    panelLines (g, body, Colour (0x40ffffff), { 150.0f, 220.0f, 290.0f }, 28, 66);

    Path canopy;
    canopy.startNewSubPath (282, 35);
    canopy.cubicTo (310, 24, 348, 28, 372, 42);
    canopy.lineTo (300, 42);
    canopy.closeSubPath();
    g.setGradientFill (ColourGradient (Colour (0xff6fb7d8), 300, 26, Colour (0xff123044), 300, 42, false));
    g.fillPath (canopy);
    g.setColour (Colour (0x90ffffff));
    g.drawLine (300, 32, 340, 29, 1.0f);

    // Engine bells at the tail.
    g.setColour (Colour (0xff15171b));
    g.fillRoundedRectangle (6, 39, 14, 10, 3);
    g.fillRoundedRectangle (6, 52, 14, 10, 3);

    // The glow repeats the hull's coordinates, here by reusing the canopy path, so that the light
    // falls on the part it belongs to.
    glow.setColour (Colour (0xff2a6f90));
    glow.fillPath (canopy);
    glowSpot (glow, 330, 36, 12, Colour (0xff4aa8d0));
    // Centred on the height of the engine bells: a bell from y 39 to 49 has its middle at 44, the
    // one from 52 to 62 at 57. The returned exits use the same heights.
    glowSpot (glow, 12, 44, 12, Colour (0xff9fc8ff));
    glowSpot (glow, 12, 57, 12, Colour (0xff9fc8ff));
    glowSpot (glow, 78, 10, 5, Colour (0xffff4a3a));
    glowSpot (glow, 200, 63, 4, Colour (0xff5aff8a));
    return { { 9, 44, 5 }, { 9, 57, 5 } };
}

// A freighter: a blunt black hull with a cargo spine, a bridge and three exits in a stack.
std::vector<Nozzle> paintKv207 (juce::Graphics& g, juce::Graphics& glow, float w, float h)
{
    Path hull;
    hull.startNewSubPath (30, 30);
    hull.lineTo (300, 26);
    hull.cubicTo (360, 28, 396, 40, w - 6, 58);
    hull.cubicTo (396, 70, 360, 78, 300, 80);
    hull.lineTo (30, 82);
    hull.closeSubPath();
    Path spine;
    spine.addRoundedRectangle (70.0f, 14.0f, 200.0f, 16.0f, 4.0f);
    // Both pods are in one path, so shade runs a single gradient from y 24 to 88 across the pair,
    // and the lower pod comes out darker than the upper.
    Path pods;
    pods.addRoundedRectangle (14.0f, 24.0f, 80.0f, 26.0f, 9.0f);
    pods.addRoundedRectangle (14.0f, 62.0f, 80.0f, 26.0f, 9.0f);
    Path keel;
    keel.startNewSubPath (150, 80);
    keel.lineTo (260, 80);
    keel.lineTo (232, h - 4);
    keel.lineTo (176, h - 4);
    keel.closeSubPath();

    const Colour top (0xff3b3d44), bottom (0xff0b0c0f), rim (0xffffa868);
    shade (g, spine, top.brighter (0.1f), bottom, rim);
    shade (g, keel, top.darker (0.2f), bottom, rim);
    shade (g, hull, top, bottom, rim);
    shade (g, pods, Colour (0xff30333a), Colour (0xff0a0a0d), rim);
    panelLines (g, hull, Colour (0x38ffffff), { 110.0f, 160.0f, 210.0f, 260.0f }, 26, 82);
    // Cargo doors along the spine.
    g.setColour (Colour (0xff1c1e23));
    // Five doors, at x 80, 116, 152, 188 and 224; the last ends at 252, short of the spine's end
    // at 270.
    for (float x = 80; x < 260; x += 36)
        g.fillRect (x, 17.0f, 28.0f, 10.0f);

    Path bridge;
    bridge.startNewSubPath (318, 36);
    bridge.lineTo (372, 42);
    bridge.lineTo (376, 50);
    bridge.lineTo (318, 48);
    bridge.closeSubPath();
    g.setColour (Colour (0xff0f2633));
    g.fillPath (bridge);

    g.setColour (Colour (0xff131418));
    // Upper, lower, then middle bell. Each is 12 high, so the centres are 37, 75 and 56, the
    // heights used for the lights and exits below.
    for (float y : { 31.0f, 69.0f, 50.0f })
        g.fillRoundedRectangle (6, y, 14, 12, 3);

    glow.setColour (Colour (0xff356a7c));
    glow.fillPath (bridge);
    for (float x = 110; x < 300; x += 22)
        glowSpot (glow, x, 56, 2.5f, Colour (0xffffd08a));
    for (float y : { 37.0f, 75.0f, 56.0f })
        glowSpot (glow, 12, y, 13, Colour (0xffa8c4ff));
    glowSpot (glow, 264, 16, 5, Colour (0xffff5040));
    // The order matters: nozzlesText numbers the exits by position, so 1 is the upper, 2 the lower
    // and 3 the middle one.
    return { { 9, 37, 6 }, { 9, 75, 6 }, { 9, 56, 6 } };
}

// A shuttle in bare aluminium: a rounded body, swept wings, a row of windows; the painted
// variant wears an orange band and a dark nose.
std::vector<Nozzle> paintKv100 (juce::Graphics& g, juce::Graphics& glow, float w, float h, bool painted)
{
    Path body;
    body.startNewSubPath (40, 46);
    body.cubicTo (140, 30, 280, 30, 340, 40);
    body.cubicTo (380, 46, 396, 56, w - 6, 64);
    body.cubicTo (390, 74, 360, 80, 320, 82);
    body.lineTo (60, 84);
    body.cubicTo (44, 84, 36, 80, 34, 70);
    body.closeSubPath();
    Path wing;
    wing.startNewSubPath (110, 74);
    wing.lineTo (230, 76);
    wing.lineTo (140, h - 6);
    wing.lineTo (92, h - 6);
    wing.closeSubPath();
    Path tail;
    tail.startNewSubPath (44, 48);
    tail.lineTo (70, 10);
    tail.lineTo (98, 10);
    tail.lineTo (124, 40);
    tail.closeSubPath();
    Path engine;
    engine.addRoundedRectangle (18.0f, 50.0f, 64.0f, 30.0f, 10.0f);

    const Colour top (0xffd9dee4), bottom (0xff5d646d), rim (0xffffc08a);
    shade (g, wing, top.darker (0.25f), bottom.darker (0.2f), rim);
    shade (g, tail, top, bottom, rim);
    shade (g, body, top, bottom, rim);
    shade (g, engine, Colour (0xffa9b0b8), Colour (0xff3a3f45), rim);
    panelLines (g, body, Colour (0x30000000), { 130.0f, 190.0f, 250.0f, 300.0f }, 30, 84);
    if (painted)
    {
        // The clip gives the plain rectangles the body's outline. It ends with this block, and the
        // windows and cockpit are drawn afterwards so that the paint cannot cover them.
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (body);
        g.setColour (Colour (0xffe0702e));
        g.fillRect (40.0f, 60.0f, 300.0f, 7.0f);
        g.setColour (Colour (0xff2a2c31));
        g.fillRect (352.0f, 30.0f, 60.0f, 60.0f);
        g.setColour (Colour (0xffe0702e));
        g.fillRect (70.0f, 10.0f, 40.0f, 6.0f);
    }
    // Windows.
    g.setColour (Colour (0xff1a2a36));
    for (float x = 150; x < 320; x += 16)
        g.fillRoundedRectangle (x, 47, 8, 6, 2);
    Path cockpit;
    cockpit.startNewSubPath (350, 45);
    cockpit.cubicTo (370, 46, 384, 52, 390, 58);
    cockpit.lineTo (352, 56);
    cockpit.closeSubPath();
    g.setColour (Colour (0xff173246));
    g.fillPath (cockpit);

    g.setColour (Colour (0xff2b2f35));
    g.fillRoundedRectangle (10, 54, 14, 10, 3);
    g.fillRoundedRectangle (10, 66, 14, 10, 3);

    // Must keep the range and step of the window loop above: each window is 8 by 6 from (x, 47),
    // so its centre is (x + 4, 50).
    for (float x = 150; x < 320; x += 16)
        glowSpot (glow, x + 4, 50, 6, Colour (0xffffcf8a));
    glow.setColour (Colour (0xff3a7c9a));
    glow.fillPath (cockpit);
    glowSpot (glow, 16, 59, 12, Colour (0xffa8c8ff));
    glowSpot (glow, 16, 71, 12, Colour (0xffa8c8ff));
    glowSpot (glow, 84, 12, 5, Colour (0xffff4a3a));
    glowSpot (glow, 136, h - 8, 4, Colour (0xff5aff8a));
    return { { 13, 59, 5 }, { 13, 71, 5 } };
}

// Flips a picture left to right, keeping its format, so a hull keeps its alpha.
juce::Image mirrored (const juce::Image& src)
{
    juce::Image out (src.getFormat(), src.getWidth(), src.getHeight(), true);
    juce::Graphics g (out);
    // Scaling by -1 alone would put the picture left of x 0; the shift by the width brings it
    // back, so x becomes width - x.
    g.drawImageTransformed (src, juce::AffineTransform::scale (-1.0f, 1.0f).translated ((float) src.getWidth(), 0.0f));
    return out;
}

// Builds one sprite from the rightward painting. For the painted kv100 facing right, dir is "pr",
// the key "kv100_pr_400" and the hull file "kv100_alu_pr_400.webp". dirY must lie within -1000 to
// 1000, or the square root below has no real value.
Sprite makeSprite (const Design& d, bool rightward, const char* variantLetter, const juce::Image& hullRight,
                   const juce::Image& glowRight, const std::vector<Nozzle>& nozzlesRight, int dirY)
{
    Sprite s;
    const std::string dir = std::string (variantLetter) + (rightward ? "r" : "l");
    s.key = std::string (d.base) + "_" + dir + "_400";
    s.hullFile = std::string (d.base) + "_" + d.skin + "_" + dir + "_400.webp";
    s.glowFile = s.key + "_glow.webp";
    // juce::Image is a shared handle, so the rightward sprite refers to the caller's pixels rather
    // than to a copy; drawing on them later would change the sprite.
    s.hull = rightward ? hullRight : mirrored (hullRight);
    s.glow = rightward ? glowRight : mirrored (glowRight);
    // Exits flip as the pictures do: at width 408 an exit at x 9 moves to 399, with y and radius
    // unchanged.
    for (const auto& n : nozzlesRight)
        s.nozzles.push_back (rightward ? n : Nozzle { (float) d.width - n.x, n.y, n.radius });
    // Out of the tail: to the left for a rightward craft; a unit vector times 1000.
    const int along = dirY == 0 ? 1000 : (int) std::lround (std::sqrt (1e6 - (double) dirY * dirY));
    // With dirY 72, along is the root of 1000000 - 5184, rounded to 997: -997 for the rightward
    // craft and 997 for the leftward one. Mirroring leaves the vertical part alone.
    s.exhaustX = rightward ? -along : along;
    s.exhaustY = dirY;
    return s;
}
} // namespace

std::vector<Sprite> paintSprites()
{
    // The row index also selects the painter, the exhaust lean and the variant letter in the loop
    // below, so reordering or inserting rows means changing those tests too.
    const Design designs[] = {
        { "kv31", "black", "r", "l", 408, 90 },
        { "kv207", "black", "r", "l", 416, 104 },
        { "kv100", "alu", "r", "l", 410, 120 },
        { "kv100", "alu", "pr", "pl", 410, 120 },
    };
    std::vector<Sprite> out;
    for (int i = 0; i < 4; ++i)
    {
        const auto& d = designs[i];
        // The software image type keeps the drawing in JUCE's own renderer instead of the
        // platform's.
        juce::Image hull (juce::Image::ARGB, d.width, d.height, true, juce::SoftwareImageType());
        juce::Image glow (juce::Image::RGB, d.width, d.height, true, juce::SoftwareImageType());
        std::vector<Nozzle> nozzles;
        {
            // Both contexts end with this block, so drawing is finished before makeSprite reads
            // the pictures.
            juce::Graphics gh (hull), gg (glow);
            // Black adds no light, so untouched areas of the glow leave the sky as it is.
            gg.fillAll (juce::Colours::black);
            const float w = (float) d.width, h = (float) d.height;
            nozzles = i == 0 ? paintKv31 (gh, gg, w, h) : i == 1 ? paintKv207 (gh, gg, w, h)
                                                                 : paintKv100 (gh, gg, w, h, i == 3);
        }
        const int dirY = i == 1 ? 72 : 0; // the freighter's exhaust leans slightly downward
        const char* letter = i == 3 ? "p" : "";
        out.push_back (makeSprite (d, false, letter, hull, glow, nozzles, dirY));
        out.push_back (makeSprite (d, true, letter, hull, glow, nozzles, dirY));
    }
    return out;
}

// Both size lists need an entry for each sprite; they are indexed without a check.
std::string nozzlesText (const std::vector<Sprite>& sprites, const std::vector<std::size_t>& hullBytes,
                         const std::vector<std::size_t>& glowBytes)
{
    std::string t = "# engine exits of the sprite craft: name x y radius exhaust-x exhaust-y (x1000) 0\n"
                    "# and each picture: file 0 0 width height bytes\n";
    for (std::size_t i = 0; i < sprites.size(); ++i)
    {
        const auto& s = sprites[i];
        // The hull's size serves for both picture lines, since paintSprites creates the glow with
        // the same dimensions.
        const auto size = " 0 0 " + std::to_string (s.hull.getWidth()) + " " + std::to_string (s.hull.getHeight()) + " ";
        t += s.hullFile + size + std::to_string (hullBytes[i]) + "\n";
        t += s.glowFile + size + std::to_string (glowBytes[i]) + "\n";
        for (std::size_t k = 0; k < s.nozzles.size(); ++k)
        {
            const auto& n = s.nozzles[k];
            // The first exit of the leftward kv31 gives "nozzle_kv31_l_400_1 399.0 44.0 5.0 1000 0
            // 0".
            t += "nozzle_" + s.key + "_" + std::to_string (k + 1) + " " + number (n.x, 1) + " " + number (n.y, 1) + " "
                 + number (n.radius, 1) + " " + std::to_string (s.exhaustX) + " " + std::to_string (s.exhaustY) + " 0\n";
        }
    }
    return t;
}

std::vector<std::uint8_t> encodeWebp (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<std::uint8_t> rgba ((std::size_t) (w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::Colour c = image.getPixelAt (x, y); // unpremultiplied
            std::uint8_t* p = &rgba[(std::size_t) ((y * w + x) * 4)];
            // Alpha has to be stored first, because the three colour lines test p[3].
            p[3] = c.getAlpha();
            // A transparent pixel keeps no colour, so equal pictures give equal files.
            p[0] = p[3] ? c.getRed() : 0;
            p[1] = p[3] ? c.getGreen() : 0;
            p[2] = p[3] ? c.getBlue() : 0;
        }
    std::uint8_t* out = nullptr;
    // Rows are packed without padding, hence the stride of w * 4. On failure the library returns 0
    // and the result is an empty vector.
    const std::size_t size = WebPEncodeLosslessRGBA (rgba.data(), w, h, w * 4, &out);
    std::vector<std::uint8_t> bytes (out, out + size);
    // The buffer belongs to the WebP library, so it is copied into the vector and then released
    // with the library's own function.
    WebPFree (out);
    return bytes;
}

juce::Image decodeWebp (const std::vector<std::uint8_t>& bytes)
{
    int w = 0, h = 0;
    std::uint8_t* rgba = WebPDecodeRGBA (bytes.data(), bytes.size(), &w, &h);
    if (rgba == nullptr)
        return {};
    // Left uncleared because the loops write each pixel.
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const std::uint8_t* p = rgba + (y * w + x) * 4;
            // JUCE stores ARGB premultiplied, so the colour of a nearly transparent pixel can come
            // back slightly rounded.
            image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    WebPFree (rgba);
    return image;
}
} // namespace solvane::art
