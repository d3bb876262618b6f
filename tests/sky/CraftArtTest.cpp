// Every committed craft file reads back through the sky's own readers, and the sprites'
// engine exits lie on their painted hulls.
#include "sky/CraftFile.h"
#include "sky/CraftInfo.h"
#include "sky/EmbeddedArt.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace solvane::tests
{
using namespace solvane::sky;

namespace
{
std::string textOf (const std::vector<std::uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

// The mesh is sound for drawing: finite numbers, known kinds, channels 0..7, strand weights
// in 0..1, and every strand channel it uses has a motion in the table.
void expectSound (const std::string& file, const craftfile::Mesh& mesh, const craftfile::Table& table)
{
    EXPECT_GT (mesh.vertexCount, 0u) << file;
    EXPECT_GT (mesh.indexCount, 0u) << file;
    // An ASSERT in this helper leaves only the helper: the first bad vertex ends the check of this
    // file, and the calling test goes on.
    for (const auto& v : mesh.vertices)
    {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE (std::isfinite (v.pos[k]) && std::isfinite (v.nrm[k])) << file;
        // The squared length is compared, which saves the root. A tolerance of 0.001 lets the
        // length itself be off by about 0.0005.
        ASSERT_NEAR (v.nrm[0] * v.nrm[0] + v.nrm[1] * v.nrm[1] + v.nrm[2] * v.nrm[2], 1.0f, 1e-3f) << file;
        ASSERT_LE (v.kind, 3) << file;
        ASSERT_GE (v.u, 0.0f) << file;
        ASSERT_LE (v.u, 1.0f) << file;
        ASSERT_GE (v.v, 0.0f) << file;
        ASSERT_LT (v.v, 8.0f) << file;
        // The whole part of v is the channel. The small addition catches a value stored just under
        // a whole number: 2.99995 counts as channel 3, not 2.
        const auto channel = (std::size_t) std::floor (v.v + 0.0001f);
        // These three are zero in a channel no line describes, while the period and the gulp have
        // non-zero defaults and would not tell the difference. Channel 0 needs no description.
        const float described = table.a[channel][craftfile::kAmp] + table.b[channel][craftfile::kRadius]
                                + table.a[channel][craftfile::kExtra];
        ASSERT_TRUE (channel == 0 || described > 0.0f) << file << " uses channel " << channel << " without describing it";
    }
}

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool valid() const { return width > 0; }
    // Truncates the position to a pixel and reads its fourth byte. The position is not checked
    // here, so the caller must first make sure it lies in the picture.
    int alphaAt (float x, float y) const
    {
        const int ix = (int) x, iy = (int) y;
        return rgba[(std::size_t) ((iy * width + ix) * 4 + 3)];
    }
};

Picture decode (const std::vector<std::uint8_t>& bytes)
{
    Picture p;
    if (bytes.empty())
        return p;
    // The buffer comes from the WebP library and has to go back through WebPFree, so the pointer
    // carries that as its deleter.
    std::unique_ptr<std::uint8_t, void (*) (void*)> data (WebPDecodeRGBA (bytes.data(), bytes.size(), &p.width, &p.height),
                                                          WebPFree);
    // A null buffer means the bytes did not decode. The empty Picture returned then has width 0,
    // which valid() reports as false.
    if (! data)
        return {};
    p.rgba.assign (data.get(), data.get() + (std::size_t) (p.width * p.height * 4));
    return p;
}
} // namespace

TEST (CraftArt, EveryModelAndPropellerReadsBack)
{
    int models = 0, propellers = 0;
    for (const auto& row : craftInfo)
    {
        // Only the rows marked threeD have a mesh and a description to read.
        if (! row.threeD)
            continue;
        const std::string base = row.fileBase;
        const auto mesh = craftfile::readMesh (craftFile (base + ".mesh"));
        // Has to stop the test on failure, as the mesh is dereferenced below.
        ASSERT_TRUE (mesh.has_value()) << base;
        const auto text = textOf (craftFile (base + ".txt"));
        ASSERT_FALSE (text.empty()) << base;
        const auto table = craftfile::parseTxt (text);
        expectSound (base, *mesh, table);
        EXPECT_FALSE (table.spins.empty()) << base << " turns no propeller";
        ++models;

        // Goes through spin lines, not files: a propeller mounted twice is read, checked and
        // counted twice.
        for (const auto& spin : table.spins)
        {
            const auto prop = craftfile::readMesh (craftFile (spin.file));
            ASSERT_TRUE (prop.has_value()) << spin.file;
            // A propeller brings its own description, named after its mesh, and its strand
            // channels are checked against that table and not the craft's.
            const auto propText = textOf (craftFile (craftfile::descriptionOf (spin.file)));
            EXPECT_FALSE (propText.empty()) << spin.file;
            expectSound (spin.file, *prop, craftfile::parseTxt (propText));
            // The axis must have unit length, because a turn built from it would otherwise not put
            // +y exactly on the axis.
            EXPECT_NEAR (spin.axis[0] * spin.axis[0] + spin.axis[1] * spin.axis[1] + spin.axis[2] * spin.axis[2], 1.0f, 1e-4f);
            EXPECT_NE (spin.turnsPerSecond, 0.0f);
            ++propellers;
        }
    }
    // An exact count, so a new threeD row in craftInfo needs this number changed.
    EXPECT_EQ (models, 4);
    EXPECT_GE (propellers, 8);
}

TEST (CraftArt, SpritesDecodeWithGlowsOfTheirSizeAndExitsOnTheHull)
{
    // The skin is part of the hull's file name only. Glows and nozzle lines are named by base and
    // direction, so all skins of a craft would share them.
    const struct
    {
        const char* base;
        const char* skin;
        const char* dir;
    } sprites[] = {
        { "kv31", "black", "l" },
        { "kv31", "black", "r" },
        { "kv207", "black", "l" },
        { "kv207", "black", "r" },
        { "kv100", "alu", "l" },
        { "kv100", "alu", "r" },
        { "kv100", "alu", "pl" },
        { "kv100", "alu", "pr" },
    };
    const std::string nozzles = textOf (craftFile ("nozzles.txt"));
    ASSERT_FALSE (nozzles.empty());

    for (const auto& s : sprites)
    {
        // For kv100, alu and pl the key is kv100_pl_400: the glow is kv100_pl_400_glow.webp and
        // the hull kv100_alu_pl_400.webp.
        const std::string key = std::string (s.base) + "_" + s.dir + "_400";
        const auto hull = decode (craftFile (std::string (s.base) + "_" + s.skin + "_" + s.dir + "_400.webp"));
        const auto glow = decode (craftFile (key + "_glow.webp"));
        ASSERT_TRUE (hull.valid()) << key;
        ASSERT_TRUE (glow.valid()) << key;
        EXPECT_EQ (glow.width, hull.width) << key;
        EXPECT_EQ (glow.height, hull.height) << key;
        EXPECT_GE (hull.width, 400) << key;

        // The last letter gives the heading, so pr counts as rightward just like r.
        const bool rightward = s.dir[std::strlen (s.dir) - 1] == 'r';
        int exits = 0;
        // A new stream for each sprite, since the loop below reads it to its end.
        std::istringstream lines (nozzles);
        for (std::string line; std::getline (lines, line);)
        {
            // rfind from position 0 matches only at the start of the line. Lines of other sprites
            // are passed over.
            if (line.rfind ("nozzle_" + key + "_", 0) != 0)
                continue;
            std::istringstream words (line);
            std::string name;
            float x = -1, y = -1, r = 0, dx = 0, dy = 0;
            // The name and all five numbers must be there; a line that matches the key but breaks
            // off is an error, not a line to skip.
            ASSERT_TRUE (bool (words >> name >> x >> y >> r >> dx >> dy)) << line;
            // Must come before alphaAt, which would index outside the pixels for a point off the
            // picture.
            ASSERT_TRUE (x >= 0 && x < (float) hull.width && y >= 0 && y < (float) hull.height) << line;
            EXPECT_GT (hull.alphaAt (x, y), 128) << line << ": the exit is off the hull";
            EXPECT_GT (r, 0.0f) << line;
            // Out of the tail: leftward for a rightward craft.
            EXPECT_EQ (dx < 0, rightward) << line;
            // The direction is written in thousandths, so its squared length is about a million.
            // The tolerance of 2000 lets the length differ from 1000 by about 1.
            EXPECT_NEAR (dx * dx + dy * dy, 1e6f, 2e3f) << line;
            ++exits;
        }
        // Also catches a key that matches no line at all, for which the checks in the loop would
        // never run.
        EXPECT_GE (exits, 2) << key;
    }
}
} // namespace solvane::tests
