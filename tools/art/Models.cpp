/*
 * Builds four airborne craft and the four spinning parts they carry, as procedural meshes with
 * text lines that say how pieces move. Small helpers make profiles, paths and looks; each craft
 * function feeds them to its MeshBuilder and appends motion lines to `moving`, which descriptionOf
 * later prints with the mesh counts. Two links are held together only by matching values: a Look's
 * channel number must have its "channel N" line in the same craft, and a spin line's file name
 * must match the base name of a part made in buildModels. Scattered details come from fixed seeds,
 * so every run gives the same shapes.
 */
#include "Models.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>

namespace solvane::art
{
namespace
{
constexpr float kPi = 3.14159265f;
// The craft axes in metres: z is up and the nose points toward -y, so "ahead" in this code means a
// smaller y.
const Vec3 kX { { 1, 0, 0 } }, kY { { 0, 1, 0 } }, kZ { { 0, 0, 1 } };

Vec3 v3 (float x, float y, float z) { return { { x, y, z } }; }

// A small deterministic generator for scattered details.
struct Dice
{
    // The whole state, so a craft's details follow from its seed and the sequence of draws.
    // Adding, removing or reordering a draw changes everything drawn after it in that craft.
    std::uint32_t s;
    float next()
    {
        // Relies on unsigned arithmetic wrapping at 32 bits.
        s = s * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, and divides by 2 to the 24th, so
        // the result can be 0 but never reaches 1.
        return (float) (s >> 8) * (1.0f / 16777216.0f);
    }
    float in (float lo, float hi) { return lo + (hi - lo) * next(); }
};

// Writes the part's file, its position, its axis and its turning rate, in that order. The sign of
// `turns` gives the direction; callers pass opposite signs for left and right to make pairs
// counter-rotate.
std::string spinLine (const std::string& file, Vec3 at, Vec3 axis, float turns)
{
    std::string line = "spin " + file;
    for (float f : at)
        line += " " + number (f, 2);
    for (float f : axis)
        line += " " + number (f, 3);
    return line + " " + number (turns, 2);
}

// An elongated envelope along y from y0 to y0 + length: rounded nose, tapering tail.
std::vector<std::array<float, 2>> envelope (float length, float radius, int rows, float noseShare = 0.38f)
{
    std::vector<std::array<float, 2>> p;
    for (int i = 0; i <= rows; ++i)
    {
        // Runs 0..1 over rows + 1 points, since the loop includes both ends.
        const float s = (float) i / (float) rows;
        // Distance from the widest point, scaled separately on each side: 1 at the nose, 0 at
        // noseShare and 1 again at the tail.
        const float d = s < noseShare ? (noseShare - s) / noseShare : (s - noseShare) / (1.0f - noseShare);
        // Both ends come out at radius 0, which lets lathe close them. With noseShare 0.38, s =
        // 0.19 gives d = 0.5 and a shape of 0.87, while s = 0.69 on the tail side also gives d =
        // 0.5 but 0.81. The max keeps rounding from passing a negative number to the root or
        // power.
        const float shape = s < noseShare ? std::sqrt (std::max (0.0f, 1.0f - d * d)) : std::pow (std::max (0.0f, 1.0f - d * d), 0.75f);
        p.push_back ({ { s * length, radius * shape } });
    }
    return p;
}

// A round blob (a sphere when sx = sz = 1) about a centre, along `axis`.
void blob (MeshBuilder& m, Vec3 centre, float r, const Look& look, Vec3 axis = kZ, float sx = 1.0f, float sz = 1.0f,
           int rows = 10, int segments = 14)
{
    std::vector<std::array<float, 2>> p;
    for (int i = 0; i <= rows; ++i)
    {
        const float a = kPi * (float) i / (float) rows;
        // Walks a half circle from one pole to the other: the first point is (-r, 0) and, with 10
        // rows, the sixth is (0, r), the equator.
        p.push_back ({ { -r * std::cos (a), r * std::sin (a) } });
    }
    // The side vector must not be parallel to the axis, so an axis close to x takes y instead.
    const Vec3 side = std::abs (axis[0]) > 0.9f ? kY : kX;
    m.lathe (centre, axis, side, p, segments, look, sx, sz);
}

// A straight cylinder from a to b, capped.
void rod (MeshBuilder& m, Vec3 a, Vec3 b, float r, const Look& look, int segments = 10)
{
    // tube takes its strand weights from its arguments, so look.u is passed for both ends; the
    // whole rod then moves as one piece.
    m.tube ({ a, b }, { r, r }, segments, look, look.u, look.u);
}

// A hanging strand from `root`, `length` down, swinging a little out along `lean`, with its
// weight along it running 0 at the root to 1 at the tip.
std::vector<Vec3> hangingPath (Vec3 root, float length, Vec3 lean, int points = 14)
{
    // Needs at least two points, because the spacing divides by points - 1.
    std::vector<Vec3> path;
    for (int i = 0; i < points; ++i)
    {
        const float s = (float) i / (float) (points - 1);
        // The drop is linear but the lean grows with the square of s, so the strand leaves its
        // root straight down. With length 40 and a lean of 3, halfway is 20 down and only 0.75
        // out.
        path.push_back (root + v3 (0, 0, -length * s) + lean * (s * s));
    }
    return path;
}

// Shorthand for filling a Look in one call. Leaving channel at 0 makes the piece static; phase and
// u matter for pieces on a strand.
Look look (std::uint32_t rgb, Kind kind = kPainted, int channel = 0, float phase = 0.0f, float u = 0.0f)
{
    return Look { rgb, kind, channel, phase, u };
}

// A propeller about its own +y: a hub and `blades` twisted blades of the given radius.
Model propeller (const std::string& base, const std::string& about, int blades, float radius, float chord,
                 std::uint32_t bladeRgb)
{
    Model m { base, about, {}, {} };
    // Hub sizes follow the chord, not the radius. The hub runs from 0.6 chord behind the blade
    // plane to 1.2 chord in front of it.
    m.mesh.lathe (v3 (0, -0.6f * chord, 0), kY, kX,
                  { { { 0, 0 } }, { { 0.1f * chord, 0.35f * chord } }, { { 1.2f * chord, 0.45f * chord } }, { { 1.5f * chord, 0.3f * chord } }, { { 1.8f * chord, 0 } } },
                  12, look (0x6E7278, kMetal));
    for (int i = 0; i < blades; ++i)
    {
        const float a = 2.0f * kPi * (float) i / (float) blades;
        const Vec3 along = v3 (std::cos (a), 0, std::sin (a));
        // The direction in which `along` moves as the angle grows, so it lies in the disc and at
        // right angles to the blade.
        const Vec3 around = v3 (-std::sin (a), 0, std::cos (a));
        const float pitch = 0.45f;
        // Tilts the blade's width out of the disc by the pitch, 0.45 radians or about 26 degrees.
        // Together with `along` and their cross product it forms the three perpendicular unit axes
        // orientedBox needs.
        const Vec3 width = normalised (around * std::cos (pitch) + kY * std::sin (pitch));
        const Vec3 thick = cross (along, width);
        // Centre 0.55 and half length 0.45 make the blade reach from 0.1 to 1.0 of the radius, so
        // its root starts inside the hub. The tip piece covers the last 0.94 to 1.0 and is
        // slightly wider and thicker, which keeps its long faces outside the blade's.
        m.mesh.orientedBox (along * (0.55f * radius), { { along, width, thick } },
                            v3 (0.45f * radius, 0.5f * chord, 0.06f * chord), look (bladeRgb, kMetal));
        // A painted tip.
        m.mesh.orientedBox (along * (0.97f * radius), { { along, width, thick } },
                            v3 (0.03f * radius, 0.52f * chord, 0.07f * chord), look (0xD8C27A));
    }
    return m;
}

Model caravan()
{
    Model m { "caravan", "caravan: a striped gas envelope with a long gondola, four engines, hanging lanterns and a towed train of cargo pods", {}, {} };
    auto& b = m.mesh;
    const float length = 165.0f, radius = 19.0f;
    // The envelope in bands of four rows, each its own piece, so the stripes keep sharp edges.
    const auto profile = envelope (length, radius, 44);
    for (std::size_t from = 0; from + 1 < profile.size(); from += 4)
    {
        // A band ends on the profile point where the next one starts, so there is no gap between
        // them. The 45 points give 11 bands.
        const std::size_t to = std::min (from + 4, profile.size() - 1);
        // Odd bands are striped; the size check also keeps any band that touches the tail end
        // plain.
        const bool stripe = (from / 4) % 2 == 1 && to < profile.size() - 2;
        // The end iterator is exclusive, hence the + 1: a full band has five points for its four
        // rows.
        const std::vector<std::array<float, 2>> band (profile.begin() + (long) from, profile.begin() + (long) to + 1);
        b.lathe (v3 (0, -85, 0), kY, kX, band, 36, look (0xE9DCBC), 1.0f, 1.0f, [stripe] (int, int c)
                 {
            // Darker towards the underside.
            const float down = std::max (0.0f, -std::sin (6.2831853f * (float) c / 36.0f));
            // The shade depends only on the column. Half of the columns get none, and the others
            // go at most 0.35 of the way to the brown.
            return blend (stripe ? 0xB4503A : 0xE9DCBC, 0x6D5A48, 0.35f * down); });
    }
    // Tail fins: top, bottom and the two sides.
    b.box (v3 (0, 66, 17), v3 (0.7f, 12, 9), look (0x8A3A2C));
    b.box (v3 (0, 66, -17), v3 (0.7f, 12, 9), look (0x8A3A2C));
    b.box (v3 (17, 66, 0), v3 (9, 12, 0.7f), look (0x8A3A2C));
    b.box (v3 (-17, 66, 0), v3 (9, 12, 0.7f), look (0x8A3A2C));

    // The gondola under the envelope, with a glazed nose and a row of lit windows each side.
    b.lathe (v3 (0, -42, -25), kY, kX,
             { { { 0, 0 } }, { { 2, 4.5f } }, { { 8, 6.2f } }, { { 50, 6.2f } }, { { 60, 4 } }, { { 64, 0 } } }, 20,
             look (0x5B3C28), 1.0f, 0.7f);
    // Centred on the gondola's front end, so the glass bulges 4.6 ahead of it.
    blob (b, v3 (0, -42, -25), 4.6f, look (0xBFE3F0, kGlass), kY, 1.0f, 0.75f);
    // Steps from -34 to 14, as the next step would pass 16: 13 windows a side. Each box is centred
    // at 6.1 with half thickness 0.3, so it stands 0.2 proud of the 6.2 wall.
    for (float y = -34.0f; y <= 16.0f; y += 4.0f)
        for (float side : { -1.0f, 1.0f })
            b.box (v3 (side * 6.1f, y, -24.5f), v3 (0.3f, 1.1f, 1.0f), look (0xFFC46B, kLamp));
    for (float y : { -30.0f, 10.0f })
        for (float side : { -1.0f, 1.0f })
            rod (b, v3 (side * 4, y, -21), v3 (side * 8, y, -15), 0.5f, look (0x55565A, kMetal));

    // Four engines on pylons; the propellers turn in front of them.
    for (float y : { -18.0f, 34.0f })
        for (float side : { -1.0f, 1.0f })
        {
            const Vec3 at = v3 (side * 25, y, -8);
            b.lathe (at + v3 (0, -6, 0), kY, kX,
                     { { { 0, 0 } }, { { 1, 2 } }, { { 4, 2.5f } }, { { 11, 2.2f } }, { { 14, 0.8f } }, { { 15, 0 } } },
                     14, look (0x8C8F94, kMetal));
            rod (b, at, v3 (side * 14, y, -4), 0.7f, look (0x55565A, kMetal));
            // The nacelle starts 6 ahead of `at` and the propeller is placed 6.8 ahead, just in
            // front of its nose.
            m.moving.push_back (spinLine ("caravan_prop.mesh", at + v3 (0, -6.8f, 0), v3 (0, -1, 0), side * 2.4f));
        }

    // Hanging lanterns on ropes (channel 1), each with its own phase.
    Dice dice { 7 };
    for (int i = 0; i < 7; ++i)
    {
        const float y = -36.0f + 8.5f * (float) i;
        // The draws for a lantern are taken in the order length, phase, root.
        const float len = dice.in (28, 52);
        // Shared by the rope and its lamp. With different phases the two would swing apart.
        const float phase = dice.next();
        const Vec3 root = v3 (dice.in (-3, 3), y, -29);
        const auto path = hangingPath (root, len, v3 (0, 3, 0));
        b.tube (path, std::vector<float> (path.size(), 0.35f), 6, look (0x3B2F26, kPainted, 1, phase), 0.0f, 1.0f);
        // The weight of 1 equals the rope's weight at its tip, so the lamp follows the rope's end.
        // Its centre is 1.2 below the tip and its radius 1.3, so the two overlap.
        blob (b, path.back() + v3 (0, 0, -1.2f), 1.3f, look (0xFFB35A, kLamp, 1, phase, 1.0f), kZ, 1, 1, 6, 8);
    }

    // The towed train (channel 3) on its tow line (channel 6).
    const float trainFrom = 80.0f, trainLength = 70.0f;
    // Seventeen points that sag by a half sine: z is -25 at both ends and -31 in the middle, at y
    // = 115.
    std::vector<Vec3> line;
    for (int i = 0; i <= 16; ++i)
        line.push_back (v3 (0, trainFrom + trainLength * (float) i / 16.0f, -25.0f - 6.0f * std::sin (kPi * (float) i / 16.0f)));
    b.tube (line, std::vector<float> (line.size(), 0.25f), 5, look (0x2A2622, kPainted, 6, 0.2f), 0.0f, 1.0f);
    for (int k = 1; k <= 3; ++k)
    {
        // Places the pods at 0.31, 0.63 and 0.94 of the line, so none sits on its very end. The
        // same s is passed as the pod's weight, which ties its movement to that of the line beside
        // it.
        const float s = (float) k / 3.2f;
        const Vec3 at = v3 (0, trainFrom + trainLength * s, -27 - 2.0f * std::sin (kPi * s));
        const Look pod = look (k % 2 ? 0xC9733F : 0x7A8C5A, kPainted, 3, 0.2f, s);
        b.lathe (at + v3 (0, -7, 0), kY, kX,
                 { { { 0, 0 } }, { { 1.5f, 3.2f } }, { { 12.5f, 3.2f } }, { { 14, 0 } } }, 14, pod, 1.0f, 0.85f);
        // Copying the pod's look keeps its channel, phase and weight, so the lamp rides with the
        // pod; only colour and kind change.
        Look lamp = pod;
        lamp.rgb = 0xFFD27A;
        lamp.kind = kLamp;
        blob (b, at + v3 (0, -7.2f, 0.8f), 0.9f, lamp, kZ, 1, 1, 5, 8);
    }
    // Channels 3 and 6 must keep equal amp, period and wave, as the pods and their line also share
    // phase 0.2; otherwise the train would drift off its line. The radius values repeat those
    // given to the tubes above.
    m.moving.push_back ("channel 1 hang amp 4.0 period 9.0 wave 0.35 radius 0.35");
    m.moving.push_back ("channel 3 trail amp 6.0 period 14.0 wave 0.6");
    m.moving.push_back ("channel 6 trail_line amp 6.0 period 14.0 wave 0.6 radius 0.25");
    return m;
}

Model acidBarge()
{
    Model m { "acid_barge", "acid barge: an iron hull under two lift bags, carrying glass tanks of glowing acid that drain through hoses", {}, {} };
    auto& b = m.mesh;
    // Hull: a flattened octagon, pointed at the bow.
    b.lathe (v3 (0, -62, 0), kY, kX,
             { { { 0, 0 } }, { { 6, 6 } }, { { 16, 10 } }, { { 100, 10 } }, { { 118, 8 } }, { { 122, 0 } } }, 8,
             look (0x4B4039, kMetal), 1.25f, 0.6f);
    b.box (v3 (0, -2, 5.6f), v3 (11.5f, 54, 0.6f), look (0x3A322C, kMetal));
    // Rust streaks along the hull sides.
    for (int i = 0; i < 8; ++i)
        for (float side : { -1.0f, 1.0f })
            b.box (v3 (side * 12.55f, -46.0f + 13.0f * (float) i, -0.5f), v3 (0.2f, 1.4f, 3.2f), look (0x7A4A2A));

    // Two lift bags and their straps.
    for (float side : { -1.0f, 1.0f })
    {
        // Rows are coloured in groups of three within a single lathe. The bags are centred at x =
        // -10 and 10 with radius 10, so they just meet in the middle.
        b.lathe (v3 (side * 10, -56, 26), kY, kX, envelope (110, 10, 32, 0.45f), 28, look (0xA6B469), 1.0f, 1.0f,
                 [] (int r, int)
                 { return (r / 3) % 2 ? 0xA6B469u : 0x93A05Cu; });
        for (float y : { -35.0f, -5.0f, 25.0f })
            rod (b, v3 (side * 9, y, 6), v3 (side * 10, y, 17), 0.35f, look (0x2E2A26, kMetal), 6);
    }

    // Three acid tanks: glass walls over glowing liquid; a hose drains each below the hull.
    Dice dice { 11 };
    for (int i = 0; i < 3; ++i)
    {
        // The tanks stand at y = -32, -2 and 28.
        const float y = -32.0f + 30.0f * (float) i;
        // The base at 6.2 is the top of the deck box (5.6 + 0.6). Two profile points at distance
        // 0, with radius 0 and then 6, make the flat bottom.
        b.lathe (v3 (0, y, 6.2f), kZ, kX, { { { 0, 0 } }, { { 0, 6 } }, { { 13, 6 } }, { { 15, 3 } }, { { 15.5f, 0 } } },
                 20, look (0xB8F0D0, kGlass));
        // The liquid starts 0.2 higher and is 0.8 narrower than the glass, so the surfaces never
        // coincide. It ends at z = 15, well under the tank's top at 21.7.
        b.lathe (v3 (0, y, 6.4f), kZ, kX, { { { 0, 0 } }, { { 0, 5.2f } }, { { 8.5f, 5.2f } }, { { 8.6f, 0 } } }, 16,
                 look (0x7CFF3C, kLamp));
        rod (b, v3 (0, y, 21.5f), v3 (0, y, 23), 1.2f, look (0x6A6E70, kMetal));
        // Bands round the tank.
        for (float z : { 7.0f, 12.0f, 17.5f })
            b.lathe (v3 (0, y, 6.2f + z), kZ, kX, { { { 0, 6.05f } }, { { 0.8f, 6.05f } } }, 20, look (0x5C5650, kMetal));

        // One phase for the hose and the glowing drop at its end, so both move together.
        const float phase = dice.next();
        const auto path = hangingPath (v3 (dice.in (-2, 2), y, -5.5f), dice.in (40, 60), v3 (0, 5, 0), 18);
        b.tube (path, std::vector<float> (path.size(), 0.95f), 8, look (0x2F3D2B, kPainted, 2, phase), 0.0f, 1.0f);
        blob (b, path.back() + v3 (0, 0, -1.3f), 1.2f, look (0x8CFF4A, kLamp, 2, phase, 1.0f), kZ, 1, 1, 6, 8);
    }

    // A stack with a warning lamp, and the wheelhouse at the stern.
    b.lathe (v3 (0, 45, 6), kZ, kX, { { { 0, 0 } }, { { 0, 2.2f } }, { { 14, 1.8f } }, { { 14.2f, 0 } } }, 12,
             look (0x3C3733, kMetal));
    // The stack ends at z = 20.2, and the lamp, centred at 20.8 with radius 1.1, sinks into its
    // top.
    blob (b, v3 (0, 45, 20.8f), 1.1f, look (0xFF5A3A, kLamp), kZ, 1, 1, 6, 8);
    b.box (v3 (0, 30, 9.5f), v3 (7, 6, 3.5f), look (0x5E544C, kMetal));
    // The lit window strip reaches 0.1 ahead of the wheelhouse's front wall at y = 24; flush with
    // it, the two faces would coincide.
    b.box (v3 (0, 24.2f, 10.5f), v3 (6, 0.3f, 1.4f), look (0xFFD080, kLamp));

    for (float side : { -1.0f, 1.0f })
    {
        const Vec3 at = v3 (side * 8, 61, -1);
        b.lathe (at + v3 (0, -8, 0), kY, kX,
                 { { { 0, 0 } }, { { 1, 2 } }, { { 8, 2.4f } }, { { 9, 0 } } }, 12, look (0x6A6E70, kMetal));
        // These propellers push from behind: the nacelle ends 1 behind `at`, and the propeller
        // sits half a metre further back.
        m.moving.push_back (spinLine ("acid_barge_prop.mesh", at + v3 (0, 1.5f, 0), v3 (0, 1, 0), side * 1.8f));
    }
    // The radius repeats the 0.95 given to the hose tubes; change both together.
    m.moving.push_back ("channel 2 hose amp 20.0 period 15.0 wave 0.7 bulge 0.75 gulp 4.0 radius 0.95");
    return m;
}

Model greenhouse()
{
    Model m { "greenhouse", "greenhouse: a glass dome of plants on a brass platform, hung from a pulsing bell with tendrils below", {}, {} };
    auto& b = m.mesh;
    // The platform and its glass dome with ribs.
    b.lathe (v3 (0, 0, -6), kZ, kX, { { { 0, 0 } }, { { 0, 20 } }, { { 3, 26 } }, { { 6, 27 } }, { { 6.01f, 0 } } }, 40,
             look (0x9E7844, kMetal));
    std::vector<std::array<float, 2>> dome;
    for (int i = 0; i <= 12; ++i)
    {
        const float a = 0.5f * kPi * (float) i / 12.0f;
        // Points are (height, radius): the first is (0, 24) on the platform and the last is 21.6
        // up on the axis, so the dome is a little flatter than a half sphere. Its foot stays open.
        dome.push_back ({ { 24.0f * std::sin (a) * 0.9f, 24.0f * std::cos (a) } });
    }
    b.lathe (v3 (0, 0, 0), kZ, kX, dome, 40, look (0xD2F0FF, kGlass));
    for (int i = 0; i < 10; ++i)
    {
        const float a = 2.0f * kPi * (float) i / 10.0f;
        // Reuses the dome's profile, with radius in d[1] and height in d[0], so a rib follows any
        // change to the dome. The factor 1.01 keeps it just outside the glass.
        std::vector<Vec3> rib;
        for (const auto& d : dome)
            rib.push_back (v3 (1.01f * d[1] * std::cos (a), 1.01f * d[1] * std::sin (a), d[0]));
        b.tube (rib, std::vector<float> (rib.size(), 0.35f), 5, look (0xB08A52, kMetal));
    }
    // Plants and lamps under the glass.
    Dice dice { 5 };
    for (int i = 0; i < 26; ++i)
    {
        // The square root spreads the plants evenly over the disc's area: a draw of 0.25 gives a
        // radius of 8.5, and the inner half radius does hold a quarter of the area.
        const float a = dice.in (0, 2 * kPi), r = std::sqrt (dice.next()) * 17.0f;
        const float size = dice.in (2.0f, 4.5f);
        const std::uint32_t green = blend (0x2F7A34, 0x8CC84B, dice.next());
        // Raised by only 0.8 of its size, so a plant of size 3 dips 0.6 into the platform instead
        // of resting on a single point.
        blob (b, v3 (r * std::cos (a), r * std::sin (a), size * 0.8f), size, look (green), kZ, 1, 1.3f, 6, 9);
    }
    for (int i = 0; i < 6; ++i)
    {
        const float a = 2.0f * kPi * ((float) i + 0.5f) / 6.0f;
        blob (b, v3 (21 * std::cos (a), 21 * std::sin (a), 2), 0.8f, look (0xFFD98A, kLamp), kZ, 1, 1, 5, 8);
    }

    // The bell (channel 4): weight 0 at its apex, 1 at its rim, so the rim draws in and the
    // apex rises on each pulse.
    const float apex = 74.0f, rim = 42.0f;
    // Columns wrap, so column 36 is never asked for and column 35 joins back to column 0. Row 0
    // has radius 0, which puts all its points on the apex.
    b.grid (14, 36, true, look (0xE6CFF7, kGlass, 4), [&] (int r, int c)
            {
        const float s = (float) r / 13.0f;
        const float a = 2.0f * kPi * (float) c / 36.0f;
        // The cosine term adds eight scallops that grow from nothing at the apex to 4 percent at
        // the rim, where the radius varies between 28.8 and 31.2.
        const float rad = 30.0f * std::sin (0.5f * kPi * std::pow (s, 0.7f)) * (1.0f + 0.04f * std::cos (8 * a) * s);
        // Falls slowly near the apex and steeply near the rim: halfway, at s = 0.5, z is 64.8,
        // only 9.2 of the 32 down.
        const float z = apex - (apex - rim) * (0.15f * s + 0.85f * s * s);
        return GridPoint { v3 (rad * std::cos (a), rad * std::sin (a), z), blend (0xF2E2FF, 0xB894E0, s), s }; });
    // Ropes from the bell's rim down to the platform.
    for (int i = 0; i < 8; ++i)
    {
        const float a = 2.0f * kPi * ((float) i + 0.25f) / 8.0f;
        // Runs from just above the rim to the platform's top at z = 0. The radius of 0.15 is
        // repeated in the channel 7 line.
        rod (b, v3 (27 * std::cos (a), 27 * std::sin (a), rim + 1), v3 (25 * std::cos (a), 25 * std::sin (a), 0), 0.15f,
             look (0x4A3B2E, kPainted, 7), 4);
    }
    // Tendrils under the platform (channel 5): they sway and draw in with the bell's pulse.
    for (int i = 0; i < 12; ++i)
    {
        // Tendrils are 30 degrees apart and the jitter is at most 0.1 radians, about 6 degrees, so
        // neighbours cannot swap places.
        const float a = 2.0f * kPi * (float) i / 12.0f + dice.in (-0.1f, 0.1f);
        const float r = dice.in (8, 22);
        // The lean points away from the centre and grows with r: a tendril rooted at 20 ends 4
        // further out.
        const auto path = hangingPath (v3 (r * std::cos (a), r * std::sin (a), -6), dice.in (30, 55),
                                       v3 (0.2f * r * std::cos (a), 0.2f * r * std::sin (a), 0), 14);
        std::vector<float> radius;
        // Tapers from 0.6 at the root to 0.18 at the tip. tube needs one radius for each path
        // point.
        for (std::size_t k = 0; k < path.size(); ++k)
            radius.push_back (0.6f * (1.0f - 0.7f * (float) k / (float) (path.size() - 1)));
        b.tube (path, radius, 6, look (0xC7A0E8, kPainted, 5, dice.next()), 0.0f, 1.0f);
    }
    for (float side : { -1.0f, 1.0f })
    {
        const Vec3 at = v3 (side * 31, 0, -3);
        b.lathe (at + v3 (0, -5, 0), kY, kX, { { { 0, 0 } }, { { 1, 1.5f } }, { { 8, 1.8f } }, { { 9, 0 } } }, 12,
                 look (0x9E7844, kMetal));
        rod (b, at, v3 (side * 26, 0, -3), 0.6f, look (0x6A5A44, kMetal));
        m.moving.push_back (spinLine ("greenhouse_prop.mesh", at + v3 (0, -5.8f, 0), v3 (0, -1, 0), side * 2.0f));
    }
    m.moving.push_back ("channel 4 pulse amp 0.12 period 5.0 lift 3.0");
    m.moving.push_back ("channel 5 tendril amp 3.0 period 7.0 wave 0.5 radius 0.4");
    m.moving.push_back ("channel 7 line radius 0.15");
    return m;
}

Model airshipCity()
{
    Model m { "airship_city", "airship city: a stone disc of towers and lit windows under five lift envelopes, with lift fans, banners and hanging cables", {}, {} };
    auto& b = m.mesh;
    // The disc and its underbelly.
    b.lathe (v3 (0, 0, -48), kZ, kX,
             { { { 0, 0 } }, { { 8, 30 } }, { { 26, 70 } }, { { 38, 104 } }, { { 44, 112 } }, { { 48, 112 } }, { { 48.01f, 0 } } },
             48, look (0x6E6459), 1.0f, 1.0f, [] (int r, int c)
             { return r == 4 ? ((c % 4) ? 0x8A7D6Eu : 0xFFC878u) : (r < 3 ? 0x51493F : 0x6E6459); });
    // Rim lights as lamps.
    for (int i = 0; i < 40; ++i)
    {
        // Lights stand 9 degrees apart, and each box is turned by the same angle so that its thin
        // side faces outwards. At 112.6 with half thickness 0.6 it rises from the 112 rim.
        const float a = 2.0f * kPi * (float) i / 40.0f;
        b.box (v3 (112.6f * std::cos (a), 112.6f * std::sin (a), -2), v3 (0.6f, 2.5f, 0.9f), look (0xFFC46B, kLamp), a);
    }
    // Buildings with lit windows, taller towards the middle.
    Dice dice { 3 };
    for (int i = 0; i < 90; ++i)
    {
        // Buildings start 15 from the centre; the square root keeps them from crowding toward it.
        const float a = dice.in (0, 2 * kPi), r = 15.0f + std::sqrt (dice.next()) * 85.0f;
        // The extra height shrinks with distance: up to 24 more at r = 20, and nothing at r = 100.
        const float height = dice.in (6, 16) + 30.0f * (1.0f - r / 100.0f) * dice.next();
        // Half sizes, so a building is 8 to 18 across.
        const float w = dice.in (4, 9), d = dice.in (4, 9);
        const Vec3 at = v3 (r * std::cos (a), r * std::sin (a), height * 0.5f);
        const float yaw = dice.in (0, kPi);
        b.box (at, v3 (w, d, height * 0.5f), look (blend (0x8D7E6B, 0xC2B49B, dice.next())), yaw);
        // The roof slab's centre lies its own half height above the walls, so it rests on them,
        // with 5 percent overhang.
        b.box (at + v3 (0, 0, height * 0.5f + 0.6f), v3 (w * 1.05f, d * 1.05f, 0.6f), look (0x5E4E42), yaw);
        // One window row for each full 6 of height: a building of 20 gets three rows, centred at
        // 3, 9 and 15.
        const int rows = (int) (height / 6.0f);
        // About 60 percent of the rows are lit. A lit row takes one more draw than a dark one, so
        // changing the threshold also alters every later building and cable.
        for (int k = 0; k < rows; ++k)
            if (dice.next() < 0.6f)
            {
                const float ca = std::cos (yaw), sa = std::sin (yaw);
                // Stays within 0.6 of the half width, so on the narrowest building the window's
                // edge reaches 2.4 + 1 = 3.4 of 4.
                const float along = dice.in (-0.6f, 0.6f) * w;
                // Turns the offset (along, d + 0.15) by the building's yaw, which keeps the window
                // on the same wall whichever way the building faces.
                const Vec3 off = v3 (ca * along - sa * (d + 0.15f), sa * along + ca * (d + 0.15f), 0);
                b.box (v3 (at[0] + off[0], at[1] + off[1], 3.0f + 6.0f * (float) k), v3 (1.0f, 0.2f, 1.3f),
                       look (0xFFD48A, kLamp), yaw);
            }
    }
    // The spire.
    b.lathe (v3 (0, 0, 0), kZ, kX, { { { 0, 0 } }, { { 0, 10 } }, { { 30, 7 } }, { { 70, 3 } }, { { 95, 0.8f } }, { { 100, 0 } } },
             16, look (0x9FA3A8, kMetal));
    blob (b, v3 (0, 0, 101), 1.8f, look (0xFF7A4A, kLamp), kZ, 1, 1, 6, 8);

    // Five lift envelopes, tethered by lines (channel 7).
    const struct
    {
        Vec3 centre;
        float length, radius;
    } bags[5] = { { v3 (0, 0, 150), 130, 21 }, { v3 (-62, -42, 112), 78, 16 }, { v3 (62, -42, 112), 78, 16 }, { v3 (-62, 44, 112), 78, 16 }, { v3 (62, 44, 112), 78, 16 } };
    for (const auto& bag : bags)
    {
        const Vec3 c = bag.centre;
        // The lathe starts at one end, so the origin moves back half a length to put the bag's
        // middle at its centre.
        b.lathe (c + v3 (0, -0.5f * bag.length, 0), kY, kX, envelope (bag.length, bag.radius, 34, 0.42f), 30,
                 look (0xE3D6B8), 1.0f, 1.0f, [] (int r, int)
                 { return (r / 5) % 2 ? 0xE3D6B8u : 0xCFBF9Eu; });
        // Four tethers a bag. The upper ends sit 0.6 of the radius across and 0.8 down, which lies
        // on the bag's full-radius circle since 0.36 + 0.64 = 1.
        for (float y : { -0.3f * bag.length, 0.3f * bag.length })
            for (float side : { -1.0f, 1.0f })
                rod (b, c + v3 (side * 0.6f * bag.radius, y, -0.8f * bag.radius),
                     v3 (c[0] * 0.8f + side * 12, c[1] * 0.8f + y * 0.7f, 20), 0.3f, look (0x3A342E, kPainted, 7), 4);
    }
    // Banners streaming from the rear (channel 6).
    for (int i = 0; i < 4; ++i)
    {
        const float x = -45.0f + 30.0f * (float) i;
        std::vector<Vec3> path;
        for (int k = 0; k <= 14; ++k)
            path.push_back (v3 (x, 105.0f + 6.0f * (float) k, 30.0f - 0.6f * (float) k));
        // Each banner is a quarter of the phase range behind its neighbour, so they do not wave in
        // step. The weight is 0 at the first point, which is the top of the mast below, so the
        // banner stays attached there.
        b.tube (path, std::vector<float> (path.size(), 0.25f), 4, look (0xB4503A, kPainted, 6, 0.25f * (float) i), 0.0f, 1.0f);
        rod (b, v3 (x, 98, 0), v3 (x, 105, 30), 0.5f, look (0x55565A, kMetal), 6);
    }
    // Cables with lamps hanging from the underbelly (channel 1).
    for (int i = 0; i < 9; ++i)
    {
        const float a = 2.0f * kPi * (float) i / 9.0f, r = dice.in (20, 60);
        const float phase = dice.next();
        // The root rises with r and lies inside the disc: at r = 60 it is at z = -22, while the
        // underside there is near -26.5. This keeps the cable's top end hidden.
        const auto path = hangingPath (v3 (r * std::cos (a), r * std::sin (a), -40 + 0.3f * r), dice.in (40, 80), v3 (0, 4, 0));
        b.tube (path, std::vector<float> (path.size(), 0.4f), 5, look (0x2C2824, kPainted, 1, phase), 0.0f, 1.0f);
        blob (b, path.back() + v3 (0, 0, -1.5f), 1.6f, look (0xFFB35A, kLamp, 1, phase, 1.0f), kZ, 1, 1, 6, 8);
    }
    // Lift fans in the rim (turning about z) and two pushers at the rear.
    for (int i = 0; i < 4; ++i)
    {
        const float a = 2.0f * kPi * ((float) i + 0.5f) / 4.0f;
        const Vec3 at = v3 (92 * std::cos (a), 92 * std::sin (a), 1.5f);
        // Fans stand at 45 degrees and every quarter turn from there, with neighbours turning in
        // opposite directions. Their ducts are 13 in radius, so at 92 from the centre they stay
        // within the 112 rim.
        m.moving.push_back (spinLine ("airship_city_fan.mesh", at, kZ, (i % 2 ? 1.0f : -1.0f) * 0.8f));
    }
    for (float side : { -1.0f, 1.0f })
    {
        const Vec3 at = v3 (side * 40, 116, -14);
        rod (b, at + v3 (0, -14, 0), at, 1.5f, look (0x55565A, kMetal));
        // The same fan mesh serves here; only the axis differs, along y instead of z.
        m.moving.push_back (spinLine ("airship_city_fan.mesh", at, kY, side * 0.6f));
    }
    m.moving.push_back ("channel 1 hang amp 5.0 period 12.0 wave 0.3 radius 0.4");
    m.moving.push_back ("channel 6 trail_line amp 4.0 period 8.0 wave 1.2 radius 0.25");
    m.moving.push_back ("channel 7 line radius 0.3");
    return m;
}

// A ducted fan about its own +y: a ring, six blades, a hub.
Model cityFan()
{
    // The blades end at 10.6, which leaves 0.4 to the duct's inner wall at 11. The four wall
    // profiles below go round the duct's cross-section in one direction; reversing one would turn
    // its faces the other way.
    Model m = propeller ("airship_city_fan", "airship city fan: a ducted six-bladed fan turning about its own +y", 6,
                         10.6f, 3.0f, 0x9A9EA4);
    // The duct: outer and inner walls and the two rims, each its own piece for crisp edges.
    for (const auto& wall : { std::vector<std::array<float, 2>> { { { 0, 13 } }, { { 5, 13 } } },
                              std::vector<std::array<float, 2>> { { { 5, 11 } }, { { 0, 11 } } },
                              std::vector<std::array<float, 2>> { { { 0, 11 } }, { { 0, 13 } } },
                              std::vector<std::array<float, 2>> { { { 5, 13 } }, { { 5, 11 } } } })
        m.mesh.lathe (v3 (0, -2.5f, 0), kY, kX, wall, 40, look (0x7C7F84, kMetal));
    for (int i = 0; i < 3; ++i)
    {
        const float a = 2.0f * kPi * (float) i / 3.0f + 0.3f;
        // The spokes start inside the hub and end at 11.5, within the duct's wall, so neither end
        // shows.
        rod (m.mesh, v3 (1.2f * std::cos (a), 1.0f, 1.2f * std::sin (a)), v3 (11.5f * std::cos (a), 1.0f, 11.5f * std::sin (a)),
             0.35f, look (0x55565A, kMetal), 6);
    }
    return m;
}
} // namespace

// Each craft is followed by the part its spin lines refer to. The base name plus ".mesh" must
// equal the name in those lines, as in "caravan_prop" and "caravan_prop.mesh"; rename both
// together.
std::vector<Model> buildModels()
{
    std::vector<Model> out;
    out.push_back (caravan());
    out.push_back (propeller ("caravan_prop", "caravan propeller: four blades about its own +y", 4, 5.5f, 1.4f, 0x6B4A32));
    out.push_back (acidBarge());
    out.push_back (propeller ("acid_barge_prop", "acid barge propeller: three blades about its own +y", 3, 5.0f, 1.6f, 0x4F5A4A));
    out.push_back (greenhouse());
    out.push_back (propeller ("greenhouse_prop", "greenhouse propeller: three brass blades about its own +y", 3, 4.0f, 1.1f, 0xB08A52));
    out.push_back (airshipCity());
    out.push_back (cityFan());
    return out;
}

// Counts are taken when this is called, so the mesh must be complete by then. Lines starting with
// # carry text for people; the motion lines follow the counts unchanged and in the order the craft
// added them, and the spinning parts have none.
std::string descriptionOf (const Model& model)
{
    std::string t = "# " + model.about + "\n";
    t += "# metres, z up, the nose toward -y\n";
    t += "front 0 -1 0\n";
    t += "vertices " + std::to_string (model.mesh.vertexCount()) + "\n";
    t += "triangles " + std::to_string (model.mesh.triangleCount()) + "\n";
    // Builds the complete file in memory just to measure it, so the size agrees with what bytes()
    // returns.
    t += "bytes " + std::to_string (model.mesh.bytes().size()) + "\n";
    for (const auto& line : model.moving)
        t += line + "\n";
    return t;
}
} // namespace solvane::art
