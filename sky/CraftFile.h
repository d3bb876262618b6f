#pragma once
// The 3-D craft's two files: the "CBMESH1" mesh and the plain-text description that names
// its moving parts, with the 3 x 3 matrix helpers that place and turn the propellers.
// Pure readers: bytes and text in, records out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::sky::craftfile
{
using Vec3 = std::array<float, 3>;
using Mat3 = std::array<float, 9>; // column order: (row r, column c) at 3c + r

// One vertex record as stored in the file (40 bytes, little-endian floats).
struct Vertex
{
    float pos[3]; // metres, z up, the nose toward -y
    float nrm[3];
    float u;             // weight along a bending strand: 0 at the root, 1 at the tip
    float v;             // 0 static, else channel + the strand's phase
    std::uint8_t rgb[3]; // display sRGB
    std::uint8_t kind;   // 0 painted, 1 metal, 2 glass, 3 lamp
    std::uint8_t row;    // texture row, not read
    std::uint8_t pad[3];
};
static_assert (sizeof (Vertex) == 40, "the vertex record is 40 bytes");

inline constexpr char kMagic[] = "CBMESH1";
inline constexpr std::size_t kHeaderBytes = 16;

struct Mesh
{
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
    Vec3 lo { { 1e9f, 1e9f, 1e9f } };
    Vec3 hi { { -1e9f, -1e9f, -1e9f } };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct Spin
{
    std::string file; // the propeller's mesh
    Vec3 place {};    // metres in the craft's frame
    Vec3 axis {};     // unit vector the propeller's own +y is turned onto
    float turnsPerSecond = 0.0f;
};

inline constexpr int kChannels = 8;
enum ChannelA
{
    kAmp,
    kPeriod,
    kWave,
    kExtra
};
enum ChannelB
{
    kGulp,
    kRadius
};

struct Table
{
    std::vector<Spin> spins;
    std::array<std::array<float, 4>, kChannels> a; // amp, period, wave, extra (bulge or lift)
    std::array<std::array<float, 4>, kChannels> b; // gulp, radius, 0, 0

    Table();
};

// Empty unless the bytes are a whole mesh whose indices all name one of its vertices and
// whose index count is a multiple of three.
std::optional<Mesh> readMesh (const std::vector<std::uint8_t>& bytes);

// Never fails: unreadable lines are ignored, unreadable numbers read as 0.
Table parseTxt (std::string_view text);

// The description that belongs to a propeller mesh: the name up to its last '.', + ".txt".
std::string descriptionOf (std::string_view meshName);

// A number as the description format writes it (C locale, whatever the process's locale);
// nullopt when the word does not start with one.
std::optional<float> readNumber (std::string_view word);

Mat3 mul (const Mat3& a, const Mat3& b);
Vec3 apply (const Mat3& m, const Vec3& v);
// The turn of a propeller by `angle` about its own +y, with +y turned onto `axis`.
Mat3 spinTurn (const Vec3& axis, float angle);
} // namespace solvane::sky::craftfile
