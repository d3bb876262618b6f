#pragma once
// Builds craft meshes from a few primitives (lathes, grids, boxes, tubes along a path), each
// vertex carrying its colour, kind and strand channel, and writes them as "CBMESH1" files.
#include "sky/CraftFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace solvane::art
{
using sky::craftfile::Vec3;
using sky::craftfile::Vertex;

Vec3 operator+ (Vec3 a, Vec3 b);
Vec3 operator- (Vec3 a, Vec3 b);
Vec3 operator* (Vec3 a, float s);
Vec3 cross (Vec3 a, Vec3 b);
float dot (Vec3 a, Vec3 b);
Vec3 normalised (Vec3 a);

enum Kind : std::uint8_t
{
    kPainted = 0,
    kMetal = 1,
    kGlass = 2,
    kLamp = 3
};

// How a primitive's vertices look and move.
struct Look
{
    std::uint32_t rgb = 0xFFFFFF; // display sRGB
    Kind kind = kPainted;
    int channel = 0;    // 0 static, else the strand channel
    float phase = 0.0f; // the strand's phase, 0..1
    float u = 0.0f;     // weight along the strand for primitives that move as one piece
};

// A point of a surface grid: where it lies, its colour and its weight along a strand.
struct GridPoint
{
    Vec3 pos;
    std::uint32_t rgb;
    float u = 0.0f;
};

class MeshBuilder
{
public:
    // A rows x cols grid of points made by `at (row, col)`, joined into quads; columns wrap
    // when `wrap`. Normals are smoothed over the grid's own faces; `flip` turns them round.
    void grid (int rows, int cols, bool wrap, const Look& look, const std::function<GridPoint (int, int)>& at,
               bool flip = false);

    // A solid of revolution about the line from `origin` along `axis`: profile points
    // (distance along the axis, radius), `segments` around, radii scaled by sx, sz across
    // (sx along `side`, sz along axis x side). The ends close on the axis when their radius is 0.
    void lathe (Vec3 origin, Vec3 axis, Vec3 side, const std::vector<std::array<float, 2>>& profile, int segments,
                const Look& look, float sx = 1.0f, float sz = 1.0f,
                const std::function<std::uint32_t (int row, int col)>& paint = {});

    // An axis-aligned box (flat faces) turned by `yaw` about z.
    void box (Vec3 centre, Vec3 half, const Look& look, float yaw = 0.0f);
    // A box along three unit axes, with its half sizes along them.
    void orientedBox (Vec3 centre, const std::array<Vec3, 3>& axes, Vec3 half, const Look& look);

    // A round tube through the points, its radius per point; u runs from `u0` at the first
    // point to `u1` at the last (the weight along a strand). Ends are capped.
    void tube (const std::vector<Vec3>& path, const std::vector<float>& radius, int segments, const Look& look,
               float u0 = 0.0f, float u1 = 0.0f);

    // A flat quad strip (both faces) through four corners.
    void panel (Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Look& look);

    std::size_t vertexCount() const { return vertices.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    std::vector<std::uint8_t> bytes() const; // the "CBMESH1" file

private:
    void add (const Vertex& v) { vertices.push_back (v); }
    Vertex vertex (Vec3 p, Vec3 n, std::uint32_t rgb, float u, const Look& look) const;

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// A colour between two, t in 0..1.
std::uint32_t blend (std::uint32_t a, std::uint32_t b, float t);
} // namespace solvane::art
