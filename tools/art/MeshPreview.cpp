/*
 * Turns a craft's mesh files into a labelled 2 x 2 contact sheet without a GPU. The body and each
 * spinning part named in its text table are read through the caller's file callback and flattened
 * by gather into one triangle list in the craft's frame. That list is then drawn four times by
 * renderView, which only reads it; depth and colour buffers belong to a single view, so the views
 * cannot affect one another.
 */
#include "MeshPreview.h"

#include "sky/CraftFile.h"

#include <algorithm>
#include <cmath>

namespace solvane::art
{
namespace
{
namespace cf = sky::craftfile;
using cf::Mat3;
using cf::Vec3;

// A flat-shaded triangle: the three vertices' normals and colours are averaged once here, so
// renderView lights it a single time for all its pixels.
struct Tri
{
    Vec3 p[3];
    Vec3 n;
    juce::Colour colour;
    // The highest kind among the three vertices, so a triangle with one glass vertex and two
    // painted ones is drawn as glass.
    int kind;
};

float srgbToLinear (float c) { return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f); }
float linearToSrgb (float c)
{
    // Light factors go above 1 (a lamp uses 1.6), so the clamp makes bright channels saturate.
    c = std::clamp (c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow (c, 1.0f / 2.4f) - 0.055f;
}

// Gathers the model's triangles in the craft's frame, propellers placed and turned.
void gather (const cf::Mesh& mesh, const Mat3& turn, Vec3 offset, std::vector<Tri>& out)
{
    // The i + 2 bound drops an incomplete triple at the end of the indices.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    {
        Tri t;
        Vec3 n {};
        int kinds = 0;
        float rgb[3] = {};
        for (int k = 0; k < 3; ++k)
        {
            const auto& v = mesh.vertices[mesh.indices[i + (std::size_t) k]];
            const Vec3 p = cf::apply (turn, { { v.pos[0], v.pos[1], v.pos[2] } });
            t.p[k] = { { p[0] + offset[0], p[1] + offset[1], p[2] + offset[2] } };
            // Normals are directions, so they take the turn but not the offset.
            const Vec3 vn = cf::apply (turn, { { v.nrm[0], v.nrm[1], v.nrm[2] } });
            for (int a = 0; a < 3; ++a)
            {
                n[(std::size_t) a] += vn[(std::size_t) a];
                // 765 is 3 x 255: three vertices at full byte value add up to 1.0, which gives the
                // average in 0..1.
                rgb[a] += (float) v.rgb[a] / 765.0f;
            }
            kinds = std::max (kinds, (int) v.kind);
        }
        const float l = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Normals that cancel out leave a zero length; straight up is used then, to avoid dividing
        // by zero.
        t.n = l > 0 ? Vec3 { { n[0] / l, n[1] / l, n[2] / l } } : Vec3 { { 0, 0, 1 } };
        t.colour = juce::Colour::fromFloatRGBA (rgb[0], rgb[1], rgb[2], 1.0f);
        t.kind = kinds;
        out.push_back (t);
    }
}

// Angles are in radians. A positive pitch looks down on the craft and a negative one looks up at
// it; a quarter turn gives the top view.
Mat3 rotation (float yaw, float pitch)
{
    // Yaw about z, then pitch about x (the view's horizontal axis).
    const float cy = std::cos (yaw), sy = std::sin (yaw), cp = std::cos (pitch), sp = std::sin (pitch);
    const Mat3 z { { cy, sy, 0, -sy, cy, 0, 0, 0, 1 } };
    const Mat3 x { { 1, 0, 0, 0, cp, sp, 0, -sp, cp } };
    return cf::mul (x, z);
}

// Renders one view: the camera looks along +y of the turned frame, z up on the screen.
void renderView (juce::Image& sheet, juce::Rectangle<int> area, const std::vector<Tri>& tris, const Mat3& view,
                 const juce::String& label)
{
    const int w = area.getWidth(), h = area.getHeight();
    // Depth grows away from the camera, so the huge start value lets the first surface at a pixel
    // win.
    std::vector<float> depth ((std::size_t) (w * h), 1e30f);
    std::vector<juce::Colour> colour ((std::size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colour[(std::size_t) (y * w + x)] = juce::Colour (0xff1b1e3a).interpolatedWith (juce::Colour (0xffd88a5a), (float) y / (float) h * 0.8f);

    // Fit the turned bounds into the view.
    float lo[2] = { 1e30f, 1e30f }, hi[2] = { -1e30f, -1e30f };
    // Runs parallel to tris: turned[i] holds the view-space corners of tris[i], so both must keep
    // the same order.
    std::vector<std::array<Vec3, 3>> turned;
    turned.reserve (tris.size());
    for (const auto& t : tris)
    {
        std::array<Vec3, 3> q;
        for (int k = 0; k < 3; ++k)
        {
            q[(std::size_t) k] = cf::apply (view, t.p[k]);
            lo[0] = std::min (lo[0], q[(std::size_t) k][0]);
            hi[0] = std::max (hi[0], q[(std::size_t) k][0]);
            lo[1] = std::min (lo[1], q[(std::size_t) k][2]);
            hi[1] = std::max (hi[1], q[(std::size_t) k][2]);
        }
        turned.push_back (q);
    }
    // The smaller ratio keeps the whole model visible and undistorted, and 0.9 leaves a margin.
    // Bounds of 160 x 50 in a 640 x 400 view give min(4, 8) x 0.9 = 3.6, so the model is 576
    // pixels wide. The 1e-3 floor covers a flat or empty model.
    const float scale = 0.9f * std::min ((float) w / std::max (hi[0] - lo[0], 1e-3f), (float) h / std::max (hi[1] - lo[1], 1e-3f));
    const float cx = 0.5f * (lo[0] + hi[0]), cz = 0.5f * (lo[1] + hi[1]);
    const Vec3 sun = []
    {
        const float l = std::sqrt (0.4f * 0.4f + 0.6f * 0.6f + 0.7f * 0.7f);
        return Vec3 { { -0.4f / l, -0.6f / l, 0.7f / l } };
    }();

    // Opaque triangles go first so that the depth buffer is complete before glass is blended.
    // Glass is tested against that depth but does not write it, so several panes in front of each
    // other all tint the pixel.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < tris.size(); ++i)
        {
            const Tri& t = tris[i];
            const bool glass = t.kind == 2;
            if (glass != (pass == 1))
                continue;
            float sx[3], sy[3], sz[3];
            for (int k = 0; k < 3; ++k)
            {
                sx[k] = 0.5f * (float) w + (turned[i][(std::size_t) k][0] - cx) * scale;
                // Image rows grow downwards while the view's z points up, hence the minus.
                sy[k] = 0.5f * (float) h - (turned[i][(std::size_t) k][2] - cz) * scale;
                sz[k] = turned[i][(std::size_t) k][1];
            }
            // Twice the signed area. Its sign follows the winding, and dividing the weights by it
            // cancels that sign, so both windings are drawn; slivers near zero are skipped before
            // the division.
            const float area2 = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            if (std::abs (area2) < 1e-9f)
                continue;

            // Two-sided light in the craft's frame.
            const Vec3 toCamera = { { view[1], view[4], view[7] } }; // the frame's -y row, negated below
            float nd = t.n[0] * sun[0] + t.n[1] * sun[1] + t.n[2] * sun[2];
            // The vector used here points away from the camera, so the negated product is positive
            // when the normal faces the viewer.
            const float facing = -(t.n[0] * toCamera[0] + t.n[1] * toCamera[1] + t.n[2] * toCamera[2]);
            if (facing < 0)
                nd = -nd;
            // Lamps ignore the sun. In full sun a painted surface reaches 0.28 + 0.72 = 1.0 and
            // metal 1.15, its highlight fading quickly with the sixteenth power.
            const float light = t.kind == 3 ? 1.6f : 0.28f + 0.72f * std::max (0.0f, nd) + (t.kind == 1 ? 0.15f * std::pow (std::max (0.0f, nd), 16.0f) : 0.0f);
            const float r = linearToSrgb (srgbToLinear (t.colour.getFloatRed()) * light);
            const float g = linearToSrgb (srgbToLinear (t.colour.getFloatGreen()) * light);
            const float b = linearToSrgb (srgbToLinear (t.colour.getFloatBlue()) * light);
            const juce::Colour c = juce::Colour::fromFloatRGBA (r, g, b, 1.0f);

            const int x0 = std::max (0, (int) std::floor (std::min ({ sx[0], sx[1], sx[2] })));
            const int x1 = std::min (w - 1, (int) std::ceil (std::max ({ sx[0], sx[1], sx[2] })));
            const int y0 = std::max (0, (int) std::floor (std::min ({ sy[0], sy[1], sy[2] })));
            const int y1 = std::min (h - 1, (int) std::ceil (std::max ({ sy[0], sy[1], sy[2] })));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float px = (float) x + 0.5f, py = (float) y + 0.5f;
                    // Each weight is 1 at its own corner and 0 on the opposite edge; a negative
                    // one means that the pixel centre lies outside.
                    const float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area2;
                    const float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area2;
                    const float w2 = 1.0f - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    const float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
                    const auto at = (std::size_t) (y * w + x);
                    if (z >= depth[at])
                        continue;
                    if (glass)
                        colour[at] = colour[at].interpolatedWith (c, 0.45f);
                    else
                    {
                        depth[at] = z;
                        colour[at] = c;
                    }
                }
        }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sheet.setPixelAt (area.getX() + x, area.getY() + y, colour[(std::size_t) (y * w + x)]);
    // The label is drawn after the pixels are copied, otherwise they would cover it.
    juce::Graphics g (sheet);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (14.0f);
    g.drawText (label, area.reduced (8), juce::Justification::topLeft);
}
} // namespace

juce::Image previewModel (const std::string& base, const FileSource& files, int viewWidth, int viewHeight)
{
    const auto mesh = cf::readMesh (files (base + ".mesh"));
    // Only an unreadable body ends the preview; a spinning part that does not read is left out and
    // not counted in the label.
    if (! mesh)
        return {};
    const auto text = files (base + ".txt");
    const cf::Table table = cf::parseTxt (std::string_view ((const char*) text.data(), text.size()));

    std::vector<Tri> tris;
    const Mat3 identity { { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
    gather (*mesh, identity, { { 0, 0, 0 } }, tris);
    int props = 0;
    for (const auto& spin : table.spins)
        if (const auto prop = cf::readMesh (files (spin.file)))
        {
            // Every further part is turned another 0.3 radians: 0, 0.3, 0.6 and so on.
            gather (*prop, cf::spinTurn (spin.axis, 0.3f * (float) props), spin.place, tris);
            ++props;
        }

    juce::Image sheet (juce::Image::RGB, 2 * viewWidth, 2 * viewHeight, true);
    const struct
    {
        float yaw, pitch;
        const char* name;
    } views[] = {
        { 1.5707963f, 0.0f, "side" },
        { 0.6f, -0.25f, "front three-quarter, from below" },
        { 2.4f, 0.35f, "rear three-quarter, from above" },
        { 0.0f, 1.5707963f, "top" },
    };
    // Index 0..3 maps to column i % 2 and row i / 2, so view 2 lands at the bottom left.
    for (int i = 0; i < 4; ++i)
        renderView (sheet, { (i % 2) * viewWidth, (i / 2) * viewHeight, viewWidth, viewHeight }, tris,
                    rotation (views[i].yaw, views[i].pitch),
                    juce::String (base) + ": " + views[i].name + "  (" + juce::String ((int) mesh->vertexCount) + " vertices, "
                        + juce::String (props) + " props)");
    return sheet;
}
} // namespace solvane::art
