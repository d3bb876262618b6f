/*
 * Builds mesh files and description texts in memory and checks what readMesh, parseTxt,
 * descriptionOf and the matrix helpers make of them. The mesh builder takes the header's counts
 * apart from the records it writes, so it can make both good files and files whose header does not
 * fit the body. Parsed tables are compared with the default rows, which shows what a line changed
 * and what it left alone. spinTurn is held against turns written out by hand and, for general
 * axes, against the properties of a rotation. The tests share only the helpers and no state, so
 * their order does not matter.
 */
#include "sky/CraftFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace solvane::tests
{
using namespace solvane::sky::craftfile;

namespace
{
// Lowest byte first, whatever the byte order of the machine: 0x01020304 goes out as 04 03 02 01.
void putU32 (std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back ((std::uint8_t) (v >> (8 * i)));
}

void putF32 (std::vector<std::uint8_t>& b, float f)
{
    std::uint32_t v;
    // Copies the bit pattern of the float, not its value: 1.0f is 0x3F800000 and goes out as 00 00
    // 80 3F.
    std::memcpy (&v, &f, 4);
    putU32 (b, v);
}

// A mesh file with the given header counts, `vertices` records (vertex i at (i, -i, 2i)) and
// the given indices.
std::vector<std::uint8_t> meshFile (std::uint32_t v, std::uint32_t n, std::uint32_t vertices,
                                    const std::vector<std::uint32_t>& indices)
{
    // The header takes 16 bytes: eight for the mark and four for each count. The counts are
    // written as given, even when they do not match what follows.
    std::vector<std::uint8_t> b { 'C', 'B', 'M', 'E', 'S', 'H', '1', 0 };
    putU32 (b, v);
    putU32 (b, n);
    for (std::uint32_t i = 0; i < vertices; ++i)
    {
        const float x = (float) i;
        // Position, normal and the pair u, v: eight floats, 32 bytes.
        for (float f : { x, -x, 2 * x, 0.0f, 0.0f, 1.0f, 0.5f, 1.25f })
            putF32 (b, f);
        // Three colour bytes, the kind and four zero bytes bring the record to 40 bytes.
        for (std::uint8_t c : { 10, 20, 30, 2, 0, 0, 0, 0 })
            b.push_back (c);
    }
    for (auto i : indices)
        putU32 (b, i);
    return b;
}

// Matrices are stored column by column. The first three numbers are where +x goes, so a small
// positive angle turns +x towards -z.
Mat3 turnAboutY (float a)
{
    return { { std::cos (a), 0, -std::sin (a), 0, 1, 0, std::sin (a), 0, std::cos (a) } };
}

void expectMat (const Mat3& a, const Mat3& b)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR (a[i], b[i], 1e-5f) << i;
}
} // namespace

TEST (CraftFile, ReadsAGoodMesh)
{
    auto bytes = meshFile (3, 6, 3, { 0, 1, 2, 2, 1, 0 });
    bytes[7] = 0x7F;                     // the eighth byte is not read
    bytes.insert (bytes.end(), 5, 0xAA); // nor anything after the indices
    const auto mesh = readMesh (bytes);
    ASSERT_TRUE (mesh.has_value());
    EXPECT_EQ (mesh->vertexCount, 3u);
    EXPECT_EQ (mesh->indexCount, 6u);
    // The three vertices are (0, 0, 0), (1, -1, 2) and (2, -2, 4), so y has its lowest value at
    // the last vertex and its highest at the first.
    EXPECT_EQ (mesh->lo, (Vec3 { { 0, -2, 0 } }));
    EXPECT_EQ (mesh->hi, (Vec3 { { 2, 0, 4 } }));
    EXPECT_EQ (mesh->indices, (std::vector<std::uint32_t> { 0, 1, 2, 2, 1, 0 }));
    const Vertex& v = mesh->vertices[2];
    EXPECT_EQ (v.pos[2], 4.0f);
    EXPECT_EQ (v.nrm[2], 1.0f);
    EXPECT_EQ (v.u, 0.5f);
    EXPECT_EQ (v.v, 1.25f);
    EXPECT_EQ (v.rgb[1], 20);
    EXPECT_EQ (v.kind, 2);

    // A mesh without vertices is valid. Its box stays inside out, with lo above hi, so a size
    // taken from it would be negative.
    const auto empty = readMesh (meshFile (0, 0, 0, {}));
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->vertices.empty());
    EXPECT_EQ (empty->lo, (Vec3 { { 1e9f, 1e9f, 1e9f } }));
    EXPECT_EQ (empty->hi, (Vec3 { { -1e9f, -1e9f, -1e9f } }));
}

TEST (CraftFile, RefusesTruncatedAndHostileMeshes)
{
    // A complete file of 16 + 3 * 40 + 3 * 4 = 148 bytes, cut to 147.
    auto truncated = meshFile (3, 3, 3, { 0, 1, 2 });
    truncated.pop_back();
    auto badMagic = meshFile (0, 0, 0, {});
    auto short15 = meshFile (0, 0, 0, {});
    short15.pop_back();
    badMagic[6] = '2';

    // With both counts at 0x80000000, 40 bytes a vertex and 4 an index each come to a multiple of
    // 2^32. A size worked out in 32 bits would be 16, just the file's length, so the sum needs
    // more bits. With three vertices, index 3 is the first one out of range.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "fifteen bytes", short15 },
        { "wrong magic", badMagic },
        { "one byte short", truncated },
        { "vertex count beyond the file", meshFile (1000, 0, 3, {}) },
        { "counts that wrap 32 bits", meshFile (0x80000000u, 0x80000000u, 0, {}) },
        { "largest counts", meshFile (0xFFFFFFFFu, 0xFFFFFFFFu, 1, { 0, 0, 0 }) },
        { "index past the vertices", meshFile (3, 3, 3, { 0, 1, 3 }) },
        { "huge index", meshFile (3, 3, 3, { 0xFFFFFFFFu, 1, 2 }) },
        { "index count not a multiple of three", meshFile (3, 4, 3, { 0, 1, 2, 0 }) },
        { "indices but no vertices", meshFile (0, 3, 0, { 0, 0, 0 }) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (readMesh (c.bytes).has_value()) << c.what;
}

TEST (CraftFile, ParsesChannelLines)
{
    using Row = std::array<float, 4>;
    // Row a holds amp, period, wave and a fourth number that bulge and lift share; row b starts
    // with gulp and radius. Only the period, 10, and the gulp, 3, have non-zero defaults.
    const Row defaultA { { 0, 10, 0, 0 } }, defaultB { { 3, 0, 0, 0 } };
    // The last word wins within a line, also between lift and bulge. A second line for a channel
    // starts again from the defaults: amp 2 on the first line is gone after the second sets only
    // wave. A value that is missing or not a finite number leaves the default, and a fractional
    // channel is cut down, 2.9 to 2.
    const struct
    {
        const char* text;
        int channel;
        Row a, b;
    } cases[] = {
        { "channel 2 hose amp 20.0 period 15.0 wave 0.7 bulge 0.75 gulp 4.0 radius 0.95", 2, { { 20, 15, 0.7f, 0.75f } }, { { 4, 0.95f, 0, 0 } } },
        { "channel 2 hose", 2, defaultA, defaultB },
        { "channel 2.9 hose amp 1", 2, { { 1, 10, 0, 0 } }, defaultB },
        { "channel 4 pulse lift 5", 4, { { 0, 10, 0, 5 } }, defaultB },
        { "channel 4 pulse lift 5 bulge 1", 4, { { 0, 10, 0, 1 } }, defaultB },
        { "channel 1 hang amp 3 amp 5", 1, { { 5, 10, 0, 0 } }, defaultB },
        { "channel 1 hang radius 2 amp", 1, defaultA, { { 3, 2, 0, 0 } } },
        { "channel 1 hang amp 1e999 period nan wave x", 1, defaultA, defaultB },
        { "channel 1 hang amp 2,5", 1, { { 2, 10, 0, 0 } }, defaultB }, // a decimal comma is no point
        { "channel 3 trail amp 2\nchannel 3 trail wave 1", 3, { { 0, 10, 1, 0 } }, defaultB },
        { "  channel\t6 line amp +1.5 \r", 6, { { 1.5f, 10, 0, 0 } }, defaultB },
        { "channel x hang amp 4", 0, { { 4, 10, 0, 0 } }, defaultB }, // no number reads as channel 0
    };
    for (const auto& c : cases)
    {
        const Table t = parseTxt (c.text);
        EXPECT_EQ (t.a[(std::size_t) c.channel], c.a) << c.text;
        EXPECT_EQ (t.b[(std::size_t) c.channel], c.b) << c.text;
    }

    // Lines that change nothing.
    for (const char* text : { "", "channel 8 hose amp 3", "channel -1 hose amp 3", "channel nan hang amp 3",
                              "channel 1e30 hang amp 3", "channel inf hang amp 3", "channel 2", "# channel 2 hose amp 3",
                              "front 0 -1 0", "vertices 120", "hose_tips_z -40 -60" })
    {
        const Table t = parseTxt (text);
        // Looks at every channel, so a refused number such as -1, 8 or nan cannot have landed in
        // some other row.
        for (int ch = 0; ch < kChannels; ++ch)
        {
            EXPECT_EQ (t.a[(std::size_t) ch], defaultA) << text;
            EXPECT_EQ (t.b[(std::size_t) ch], defaultB) << text;
        }
        EXPECT_TRUE (t.spins.empty());
    }
}

TEST (CraftFile, ParsesSpinLines)
{
    // The first spin line has no speed and is dropped, which leaves two of the three. Words after
    // the speed are ignored, and a coordinate that is no number reads as 0.
    const Table t = parseTxt ("# props\n"
                              "spin caravan_prop.mesh 1 2 3 0 0 1\n"
                              "spin caravan_prop.mesh 1 2 3 0 0 1 2.2 extra words\n"
                              "spin fan.mesh -4.5 x 6 1 0 0 -0.5\n");
    ASSERT_EQ (t.spins.size(), 2u);
    EXPECT_EQ (t.spins[0].file, "caravan_prop.mesh");
    EXPECT_EQ (t.spins[0].place, (Vec3 { { 1, 2, 3 } }));
    EXPECT_EQ (t.spins[0].axis, (Vec3 { { 0, 0, 1 } }));
    EXPECT_FLOAT_EQ (t.spins[0].turnsPerSecond, 2.2f);
    EXPECT_EQ (t.spins[1].place, (Vec3 { { -4.5f, 0, 6 } }));
    EXPECT_FLOAT_EQ (t.spins[1].turnsPerSecond, -0.5f);
}

// Only the last extension is replaced, and a name without one gets .txt added.
TEST (CraftFile, NamesAPropellersDescription)
{
    EXPECT_EQ (descriptionOf ("caravan_prop.mesh"), "caravan_prop.txt");
    EXPECT_EQ (descriptionOf ("a.b.mesh"), "a.b.txt");
    EXPECT_EQ (descriptionOf ("fan"), "fan.txt");
}

TEST (CraftFile, MatrixHelpers)
{
    // Not symmetric, so mixing up rows and columns changes the results below.
    const Mat3 a { { 1, 2, 3, 4, 5, 6, 7, 8, 10 } }; // columns (1,2,3), (4,5,6), (7,8,10)
    const Mat3 id { { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
    EXPECT_EQ (mul (a, id), a);
    EXPECT_EQ (mul (id, a), a);
    EXPECT_EQ (apply (a, { { 1, 0, 0 } }), (Vec3 { { 1, 2, 3 } }));
    // The sum of the second and third columns: 4 + 7, 5 + 8 and 6 + 10.
    EXPECT_EQ (apply (a, { { 0, 1, 1 } }), (Vec3 { { 11, 13, 16 } }));
    // Row 0 of a times column 1 of a: 1*4 + 4*5 + 7*6.
    EXPECT_EQ (mul (a, a)[3], 66.0f);

    expectMat (spinTurn ({ { 0, 1, 0 } }, 0.7f), turnAboutY (0.7f));
    // At angle 0 only the flip is left: a half turn about x, which takes +y to -y and z to -z and
    // is still a rotation, not a mirroring.
    expectMat (spinTurn ({ { 0, -1, 0 } }, 0.0f), { { 1, 0, 0, 0, -1, 0, 0, 0, -1 } });
    const float c = std::cos (0.3f), s = std::sin (0.3f);
    // The turn about +y comes first and the flip after it, which changes the sign of the y and z
    // rows.
    expectMat (spinTurn ({ { 0, -1, 0 } }, 0.3f), { { c, 0, s, 0, -1, 0, s, 0, -c } });

    // Any other axis: +y lands on the axis, and the turn stays a rotation.
    const float r = 1.0f / std::sqrt (3.0f);
    for (Vec3 axis : { Vec3 { { 1, 0, 0 } }, Vec3 { { 0, 0, -1 } }, Vec3 { { r, r, r } }, Vec3 { { -0.6f, 0.0f, 0.8f } } })
    {
        const Mat3 m = spinTurn (axis, 1.1f);
        // Turning about y leaves +y where it is, so the result must be the axis whatever the
        // angle.
        const Vec3 y = apply (m, { { 0, 1, 0 } });
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (y[i], axis[i], 1e-5f);
        // The transpose of m. Its product with m is the identity when the columns have unit length
        // and stand at right angles.
        Mat3 mt;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mt[(std::size_t) (3 * i + j)] = m[(std::size_t) (3 * j + i)];
        expectMat (mul (mt, m), { { 1, 0, 0, 0, 1, 0, 0, 0, 1 } });
    }
}
} // namespace solvane::tests

namespace solvane::tests
{
namespace
{
using namespace solvane::sky::craftfile;

// An axis without x and z (a zero axis, or a short one along y) cannot be turned onto by the
// general rule: it spins about +y, or about -y when it points down, and never gives NaN.
TEST (CraftFile, SpinAxesWithoutXOrZ)
{
    const float c = std::cos (0.4f), s = std::sin (0.4f);
    const Mat3 up = turnAboutY (0.4f);
    const Mat3 down { { c, 0, s, 0, -1, 0, s, 0, -c } };
    // The sign of y alone picks the case, and negative zero counts as down. An x of 1.0e-9 is
    // treated as none. The length of the axis does not scale the turn, so 0.5 gives the same
    // matrix as 1.
    const struct
    {
        Vec3 axis;
        Mat3 turn;
    } cases[] = {
        { { { 0, 0, 0 } }, up },
        { { { 0, 0.5f, 0 } }, up },
        { { { 0, -0.5f, 0 } }, down },
        { { { 0, -0.0f, 0 } }, down },
        { { { 1.0e-9f, 0.9f, 0 } }, up },
    };
    for (const auto& t : cases)
    {
        const Mat3 m = spinTurn (t.axis, 0.4f);
        // Checked before the comparison so that a failure names the axis and not just the matrix
        // entry.
        for (float v : m)
            EXPECT_TRUE (std::isfinite (v)) << t.axis[0] << " " << t.axis[1] << " " << t.axis[2];
        expectMat (m, t.turn);
    }
}
} // namespace
} // namespace solvane::tests
