/*
 * Builds triangle meshes from simple shapes and turns them into the bytes of a craft file. Lathes,
 * tubes and panels all go through grid, which samples points, derives smooth normals from the
 * triangles and appends the result; boxes append their faces directly with flat normals. Indices
 * count across the whole mesh, so each append first takes the current vertex count as its base.
 * Shapes can be added in any order before bytes writes them out.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace solvane::art
{
Vec3 operator+ (Vec3 a, Vec3 b) { return { { a[0] + b[0], a[1] + b[1], a[2] + b[2] } }; }
Vec3 operator- (Vec3 a, Vec3 b) { return { { a[0] - b[0], a[1] - b[1], a[2] - b[2] } }; }
Vec3 operator* (Vec3 a, float s) { return { { a[0] * s, a[1] * s, a[2] * s } }; }
float dot (Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross (Vec3 a, Vec3 b)
{
    return { { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] } };
}

Vec3 normalised (Vec3 a)
{
    const float l = std::sqrt (dot (a, a));
    // A vector with almost no length has no usable direction, so +z is returned and the division
    // by zero avoided.
    return l > 1e-12f ? a * (1.0f / l) : Vec3 { { 0, 0, 1 } };
}

// Mixes each 8-bit channel separately and rounds to nearest: black and 0x0000ff at 0.5 give 127.5,
// stored as 0x80. t has to stay within 0 to 1, or a channel can leave its range and disturb its
// neighbours.
std::uint32_t blend (std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8)
    {
        const float ca = (float) ((a >> s) & 0xFF), cb = (float) ((b >> s) & 0xFF);
        out |= (std::uint32_t) std::lround (ca + (cb - ca) * t) << s;
    }
    return out;
}

Vertex MeshBuilder::vertex (Vec3 p, Vec3 n, std::uint32_t rgb, float u, const Look& look) const
{
    Vertex v {};
    for (int k = 0; k < 3; ++k)
    {
        v.pos[k] = p[(std::size_t) k];
        v.nrm[k] = n[(std::size_t) k];
    }
    v.u = u;
    // Packs two values into one float, the channel as the whole part and the phase as the
    // fraction: channel 2 with phase 0.25 gives 2.25. The phase must stay below 1 to be separable.
    // Channel 0 gives 0 whatever the phase.
    v.v = look.channel == 0 ? 0.0f : (float) look.channel + look.phase;
    v.rgb[0] = (std::uint8_t) (rgb >> 16);
    v.rgb[1] = (std::uint8_t) (rgb >> 8);
    v.rgb[2] = (std::uint8_t) rgb;
    v.kind = look.kind;
    return v;
}

void MeshBuilder::grid (int rows, int cols, bool wrap, const Look& look, const std::function<GridPoint (int, int)>& at,
                        bool flip)
{
    const auto base = (std::uint32_t) vertices.size();
    std::vector<GridPoint> points;
    points.reserve ((std::size_t) (rows * cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            points.push_back (at (r, c));

    std::vector<Vec3> normals (points.size(), Vec3 {});
    std::vector<std::uint32_t> quads;
    // A wrapped grid has one more span than an open one. With 8 columns, c = 7 joins back to
    // column 0 and shares its vertices, so the shading shows no seam.
    const int spanCols = wrap ? cols : cols - 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < spanCols; ++c)
        {
            const int c1 = (c + 1) % cols;
            const std::uint32_t a = (std::uint32_t) (r * cols + c), b = (std::uint32_t) (r * cols + c1),
                                d = (std::uint32_t) ((r + 1) * cols + c), e = (std::uint32_t) ((r + 1) * cols + c1);
            for (auto tri : { std::array<std::uint32_t, 3> { { a, b, d } }, std::array<std::uint32_t, 3> { { b, e, d } } })
            {
                // Swapping two corners before the cross product reverses both the winding and the
                // normal, so the two stay in agreement.
                if (flip)
                    std::swap (tri[1], tri[2]);
                // The product is left unnormalised: its length is twice the triangle's area, so
                // larger triangles weigh more in the normals they share.
                const Vec3 n = cross (points[tri[1]].pos - points[tri[0]].pos, points[tri[2]].pos - points[tri[0]].pos);
                if (dot (n, n) < 1e-14f)
                    continue; // degenerate at a closed end
                for (auto i : tri)
                {
                    normals[i] = normals[i] + n;
                    quads.push_back (base + i);
                }
            }
        }
    // Points are added even when all their triangles were skipped, since the stored indices rely
    // on point i being at base + i. Such a point gets the +z fallback normal.
    for (std::size_t i = 0; i < points.size(); ++i)
        add (vertex (points[i].pos, normalised (normals[i]), points[i].rgb, points[i].u, look));
    indices.insert (indices.end(), quads.begin(), quads.end());
}

// Turns a profile of { distance along the axis, radius } pairs around the axis. sx and sz scale
// the circle along side and up, which makes an ellipse when they differ.
void MeshBuilder::lathe (Vec3 origin, Vec3 axis, Vec3 side, const std::vector<std::array<float, 2>>& profile,
                         int segments, const Look& look, float sx, float sz,
                         const std::function<std::uint32_t (int, int)>& paint)
{
    axis = normalised (axis);
    // Only the part of side perpendicular to the axis is kept, so side must not be parallel to it.
    side = normalised (side - axis * dot (side, axis));
    const Vec3 up = cross (axis, side);
    // With this frame, a profile whose distance increases gets outward-facing triangles; listing
    // it backwards turns them inward.
    grid ((int) profile.size(), segments, true, look, [&] (int r, int c)
          {
        const float a = 6.2831853f * (float) c / (float) segments;
        const float t = profile[(std::size_t) r][0], rad = profile[(std::size_t) r][1];
        const Vec3 p = origin + axis * t + side * (std::cos (a) * rad * sx) + up * (std::sin (a) * rad * sz);
        return GridPoint { p, paint ? paint (r, c) : look.rgb, look.u }; });
}

void MeshBuilder::box (Vec3 centre, Vec3 half, const Look& look, float yaw)
{
    // Yaw turns the box about z. A quarter turn sends its first axis from +x to +y, and the three
    // axes stay right-handed.
    const float cy = std::cos (yaw), sy = std::sin (yaw);
    orientedBox (centre, { { Vec3 { { cy, sy, 0 } }, Vec3 { { -sy, cy, 0 } }, Vec3 { { 0, 0, 1 } } } }, half, look);
}

// Each face has four vertices of its own, which keeps edges sharp: a box adds 24 vertices and 36
// indices. The axes must be of unit length and right-handed for the normals and winding to hold.
void MeshBuilder::orientedBox (Vec3 centre, const std::array<Vec3, 3>& axes, Vec3 half, const Look& look)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : { -1, 1 })
        {
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            const Vec3 n = axes[(std::size_t) axis] * (float) sign;
            const auto base = (std::uint32_t) vertices.size();
            for (int k = 0; k < 4; ++k)
            {
                // Bit 0 of k picks the side along a1 and bit 1 the side along a2, so corners 0, 1,
                // 3, 2 go round the face.
                const Vec3 p = n * half[(std::size_t) axis]
                               + axes[(std::size_t) a1] * (((k & 1) ? 1.0f : -1.0f) * half[(std::size_t) a1])
                               + axes[(std::size_t) a2] * (((k & 2) ? 1.0f : -1.0f) * half[(std::size_t) a2]);
                add (vertex (centre + p, n, look.rgb, look.u, look));
            }
            // a1 x a2 is the face's axis: counter-clockwise seen from outside on the positive
            // face, the other way round on the negative one.
            const bool ccw = sign > 0;
            const std::uint32_t q[6] = { 0, 1, 3, 0, 3, 2 };
            for (int i = 0; i < 6; i += 3)
            {
                indices.push_back (base + q[i]);
                indices.push_back (base + (ccw ? q[i + 1] : q[i + 2]));
                indices.push_back (base + (ccw ? q[i + 2] : q[i + 1]));
            }
        }
}

// Needs at least one path point and a radius for each. u follows the distance travelled: for
// points at 0, 1 and 4 along a line, the middle one lies a quarter of the way from u0 to u1.
void MeshBuilder::tube (const std::vector<Vec3>& path, const std::vector<float>& radius, int segments,
                        const Look& look, float u0, float u1)
{
    const int n = (int) path.size();
    std::vector<float> length (path.size(), 0.0f);
    for (int i = 1; i < n; ++i)
    {
        const Vec3 d = path[(std::size_t) i] - path[(std::size_t) (i - 1)];
        length[(std::size_t) i] = length[(std::size_t) (i - 1)] + std::sqrt (dot (d, d));
    }
    // The floor prevents a division by zero when all points coincide.
    const float total = std::max (length.back(), 1e-6f);
    // A frame carried along the path so the rings do not twist.
    std::vector<Vec3> tangents, sides;
    Vec3 side { { 1, 0, 0 } };
    for (int i = 0; i < n; ++i)
    {
        // Inner points take their direction from both neighbours, while the ends, through the
        // clamped indices, use the one they have.
        const Vec3 t = normalised (path[(std::size_t) std::min (i + 1, n - 1)] - path[(std::size_t) std::max (i - 1, 0)]);
        side = side - t * dot (side, t);
        // When the path turns along the old side vector, almost nothing is left after the
        // projection and a new side is needed. The small x term still gives a direction when t
        // runs along z.
        if (dot (side, side) < 1e-6f)
            side = normalised (cross (t, Vec3 { { 0, 0, 1 } }) + Vec3 { { 1e-3f, 0, 0 } });
        side = normalised (side);
        tangents.push_back (t);
        sides.push_back (side);
    }
    // Rows: a closed point at each end, then the rings.
    grid (n + 2, segments, true, look, [&] (int r, int c)
          {
        // The first two rows share the first path point and the last two share the last. With n =
        // 3, rows 0 to 4 map to 0, 0, 1, 2, 2, and the outer rows collapse to the centre to form
        // the caps.
        const int i = std::clamp (r - 1, 0, n - 1);
        const float u = u0 + (u1 - u0) * length[(std::size_t) i] / total;
        const Vec3 p = path[(std::size_t) i];
        if (r == 0 || r == n + 1)
            return GridPoint { p, look.rgb, u };
        const float a = 6.2831853f * (float) c / (float) segments;
        const Vec3 s = sides[(std::size_t) i], w = cross (tangents[(std::size_t) i], s);
        return GridPoint { p + (s * std::cos (a) + w * std::sin (a)) * radius[(std::size_t) i], look.rgb, u }; });
}

// a and b form one row and c and d the next, so d is diagonally opposite a. The corners go in
// twice, the second time flipped, so each side has its own triangles and normals.
void MeshBuilder::panel (Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Look& look)
{
    const Vec3 corners[4] = { a, b, c, d };
    grid (2, 2, false, look, [&] (int r, int col)
          { return GridPoint { corners[r * 2 + col], look.rgb, look.u }; });
    grid (
        2, 2, false, look, [&] (int r, int col)
        { return GridPoint { corners[r * 2 + col], look.rgb, look.u }; },
        true);
}

std::vector<std::uint8_t> MeshBuilder::bytes() const
{
    // A vertex takes 40 bytes: eight floats, three colour bytes, kind, row and three unused bytes.
    // The vector starts zeroed, so bytes that are not written stay 0.
    std::vector<std::uint8_t> out (sky::craftfile::kHeaderBytes + 40 * vertices.size() + 4 * indices.size());
    std::memcpy (out.data(), sky::craftfile::kMagic, 7);
    const auto put32 = [&out] (std::size_t at, std::uint32_t v)
    {
        // Writes the low byte first whatever the host's byte order: 0x01020304 is stored as 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i)
            out[at + (std::size_t) i] = (std::uint8_t) (v >> (8 * i));
    };
    put32 (8, (std::uint32_t) vertices.size());
    put32 (12, (std::uint32_t) indices.size());
    std::size_t at = sky::craftfile::kHeaderBytes;
    for (const auto& v : vertices)
    {
        const float f[8] = { v.pos[0], v.pos[1], v.pos[2], v.nrm[0], v.nrm[1], v.nrm[2], v.u, v.v };
        for (float x : f)
        {
            std::uint32_t bits;
            // Copies the float's bit pattern unchanged, so it can go through the same byte-order
            // step as the integers.
            std::memcpy (&bits, &x, 4);
            put32 (at, bits);
            at += 4;
        }
        std::memcpy (out.data() + at, v.rgb, 3);
        out[at + 3] = v.kind;
        out[at + 4] = v.row;
        at += 8;
    }
    for (auto i : indices)
    {
        put32 (at, i);
        at += 4;
    }
    return out;
}
} // namespace solvane::art
