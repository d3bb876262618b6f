// The live sky's renderer on a display-less OpenGL context (EGL surfaceless, llvmpipe in CI).
#include "sky/SkyGl.h"
#include "sky/EmbeddedArt.h"
#include "sky/LiveShaders.h"
#include "sky/SkyShaders.h"
#include "sky/Sprites.h"
#include "tools/egl/EglOffscreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

namespace solvane::tests
{
using namespace solvane::sky;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gives each test its own offscreen context and renderer. The renderer reads its files through the
// function set in SetUp, and a test that wants other files replaces it before calling create.
class SkyGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A value inherited from the shell would make create watch a file on disk in place of the
        // built-in shaders.
        unsetenv ("SOLVANE_SKY_LIVE");
        // On failure the test body is skipped but TearDown still runs, so destroy must cope with a
        // renderer that was never created.
        ASSERT_TRUE (context.open()) << context.error;
        sky.files = [] (const std::string& name)
        { return craftFile (name); };
    }

    void TearDown() override { sky.destroy(); }

    // Renders into a float target and checks every pixel finite, opaque and the picture not flat.
    std::vector<float> draw (const Scene& scene, int w, int h, float scale = 1.0f)
    {
        egl::Target target (w, h, true);
        EXPECT_TRUE (target.complete());
        sky.render (scene, 0, 0, w, h, scale);
        // Four floats per pixel, read back while the target still exists.
        return target.floats();
    }

    static void expectPicture (const std::vector<float>& px)
    {
        double lo = 1e9, hi = -1e9;
        std::size_t bad = 0;
        // Non-finite channels are counted separately because std::min and std::max keep their
        // first argument when the second is NaN, so a NaN pixel would leave lo and hi untouched.
        for (std::size_t i = 0; i < px.size(); i += 4)
        {
            for (int c = 0; c < 4; ++c)
                bad += std::isfinite (px[i + c]) ? 0 : 1;
            const double lum = px[i] + px[i + 1] + px[i + 2];
            lo = std::min (lo, lum);
            hi = std::max (hi, lum);
            EXPECT_NEAR (px[i + 3], 1.0f, 1e-6f) << "pixel " << i / 4;
            // Stops at the first alpha that is off, so that a wholly transparent picture does not
            // report every pixel.
            if (std::abs (px[i + 3] - 1.0f) > 1e-6f)
                return;
        }
        EXPECT_EQ (bad, 0u);
        // Brightness here is the plain sum of three channels, so white is 3 and the limits of 0.2
        // and 0.3 are low ones.
        EXPECT_GT (hi - lo, 0.2) << "a flat picture";
        EXPECT_GT (hi, 0.3) << "a dark picture";
    }

    static Scene settled (const Climate& c = {})
    {
        Scene s;
        s.settle (c);
        return s;
    }

    // The scene with craft `craft` in the middle of a pass across it.
    static Scene flying (int craft, bool rightward, bool far, int variant = 0)
    {
        Scene s = settled();
        egl::holdCraft (s, craft, variant, rightward, far);
        return s;
    }

    // Declared before the renderer, so it is destroyed after it: members go in reverse order, and
    // OpenGL objects have to be released while their context exists.
    egl::Offscreen context;
    SkyGl sky;
};
} // namespace

TEST_F (SkyGlTest, ProgramsBuildAndTheDefaultSceneDraws)
{
    ASSERT_TRUE (sky.create()) << sky.error;
    EXPECT_TRUE (sky.error.empty());
    EXPECT_TRUE (sky.hasTops());
    EXPECT_TRUE (sky.craftOn());
    expectPicture (draw (settled(), 320, 180));
    // The clouds are drawn at half size in each direction at a scale of 1.
    EXPECT_EQ (sky.cloudsWidth(), 160);
    EXPECT_EQ (sky.cloudsHeight(), 90);
}

TEST_F (SkyGlTest, HostileScenesDrawFinitePictures)
{
    ASSERT_TRUE (sky.create()) << sky.error;
    struct Case
    {
        const char* name;
        // Writes straight into the scene's state. Scene::step is not run afterwards, so its limits
        // cannot tame the values, and the renderer has to cope with them itself.
        void (*spoil) (Scene&);
    };
    const Case cases[] = {
        { "NaN everywhere", [] (Scene& s)
          {
              s.clock = kNaN;
              s.drift = { { kNaN, kNaN, kNaN } };
              s.phase = { { kNaN, kInf, -kInf } };
              s.tone = s.amount = s.density = s.mix = s.reach = s.band = s.light = s.flash = kNaN;
              s.tintA = s.tintB = s.tintTop = s.dawn = s.flashTint = { kNaN, kNaN, kNaN };
              s.levels = { { kNaN, kNaN, kNaN, kNaN } };
              s.flashAt = { { kNaN, kNaN } };
          } },
        { "extremes", [] (Scene& s)
          {
              s.clock = 1e300;
              s.drift = { { 1e30f, -1e30f, 255.99f } };
              s.phase = { { 256.0f, 1e9f, -5.0f } };
              s.tone = 40.0f;
              s.amount = s.density = s.reach = s.band = s.voiceBShown = 1e6f;
              s.tintA = s.tintB = s.tintTop = { 1e9f, -1e9f, 1e9f };
              s.levels = { { 1e9f, 1e9f, 1e9f, 1e9f } };
              s.flash = 50.0f;
              s.flashAt = { { -1e9f, 1e9f } };
          } },
        { "a frozen flash with both voices", [] (Scene& s)
          {
              s.flash = 1.0f;
              s.voiceBShown = 1.0f;
              s.levels = { { 1.0f, 1.0f, 1.0f, 1.0f } };
              s.band = 1.0f;
          } },
        { "a craft with a NaN pass", [] (Scene& s)
          {
              // A pass marked as flying reaches the craft's drawing even though its duration and
              // height are useless.
              s.craft.flying = true;
              s.craft.pass.duration = kNaN;
              s.craft.pass.y0 = kInf;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scene s = settled();
        c.spoil (s);
        expectPicture (draw (s, 200, 120));
    }
}

TEST_F (SkyGlTest, ViewportsAndScales)
{
    ASSERT_TRUE (sky.create()) << sky.error;
    struct Case
    {
        int w, h;
        float scale;
        int cloudsW, cloudsH;
    };
    // Sizes are divided and rounded up, which keeps a 1 by 1 view at one cloud pixel: 100 / 8 =
    // 12.5 becomes 13, and 201 / 2 = 100.5 becomes 101.
    const Case cases[] = {
        { 1, 1, 1.0f, 1, 1 },
        { 200, 100, kNaN, 100, 50 }, // a non-finite scale counts as 1
        { 200, 100, 0.5f, 100, 50 }, // below 1: still half
        { 200, 100, 8.0f, 25, 13 },  // capped at a divisor of 8
        { 201, 101, 1.0f, 101, 51 },
    };
    for (const auto& c : cases)
    {
        draw (settled(), c.w, c.h, c.scale);
        EXPECT_EQ (sky.cloudsWidth(), c.cloudsW) << c.w << " x " << c.h << " at " << c.scale;
        EXPECT_EQ (sky.cloudsHeight(), c.cloudsH);
    }
    // A viewport of no width draws nothing and leaves the clouds target as it was.
    draw (settled(), 64, 64);
    sky.render (settled(), 0, 0, 0, 64, 1.0f);
    // Still 64 / 2 from the draw before.
    EXPECT_EQ (sky.cloudsWidth(), 32);
}

TEST_F (SkyGlTest, SpoiledShadersFailWithTheDriversLog)
{
    EXPECT_FALSE (sky.create (true));
    // Searching backwards from position 0 can match solely at the start, so the message must begin
    // with the stage that failed.
    EXPECT_EQ (sky.error.rfind ("the clouds' shader: fragment: ", 0), 0u) << sky.error;
    // Something must follow the prefix, namely the driver's own text.
    EXPECT_GT (sky.error.size(), std::string ("the clouds' shader: fragment: ").size());
    // The renderer can be built again afterwards.
    EXPECT_TRUE (sky.create()) << sky.error;
}

TEST_F (SkyGlTest, GpuTimeIsTheMedianOfTheLastSamples)
{
    ASSERT_TRUE (sky.create()) << sky.error;
    // With no samples the result is -1, which cannot be mistaken for a measured time.
    EXPECT_EQ (sky.gpuMs(), -1.0f);
    for (float ms : { 1.0f, 2.0f, 3.0f, 4.0f })
        sky.addSample (ms);
    // An even count takes the upper of the two middle values: 3 out of 1, 2, 3, 4, not 2.5.
    EXPECT_EQ (sky.gpuMs(), 3.0f);
    for (int i = 0; i < 70; ++i)
        sky.addSample (10.0f);
    // 74 samples have gone in by now, but the count stops at kSamples.
    EXPECT_EQ (sky.sampleCount(), SkyGl::kSamples);
    EXPECT_EQ (sky.gpuMs(), 10.0f);
}

TEST_F (SkyGlTest, EveryCraftDrawsIntoItsRectangle)
{
    ASSERT_TRUE (sky.create()) << sky.error;
    loadSprites (sky, sky.files);
    for (int craft = 0; craft < kCraftCount; ++craft)
        EXPECT_TRUE (sky.hasCraft (craft)) << craft;
    // The ids just outside 0 to 6 must answer false rather than index past the craft.
    EXPECT_FALSE (sky.hasCraft (-1));
    EXPECT_FALSE (sky.hasCraft (7));

    struct Case
    {
        int craft, variant;
        bool rightward, far;
    };
    // Each craft from 0 to 6 appears once, with the direction and the distance alternating so that
    // both ways and both sizes are drawn.
    const Case cases[] = { { 0, 0, true, false }, { 1, 0, false, true }, { 2, 0, true, false }, { 3, 0, false, true }, { 4, 0, true, false }, { 5, 0, false, true }, { 6, 1, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (craftInfo[static_cast<std::size_t> (c.craft)].name);
        SkyGl::CraftShot shot;
        ASSERT_TRUE (sky.bakeCraft (flying (c.craft, c.rightward, c.far, c.variant), 960, 540, shot));
        ASSERT_GT (shot.width, 8);
        ASSERT_GT (shot.height, 8);
        // Sums the alpha channel, every fourth value starting at index 3.
        double cover = 0.0;
        for (std::size_t i = 3; i < shot.rgba.size(); i += 4)
            cover += shot.rgba[i];
        const double size = craftInfo[static_cast<std::size_t> (c.craft)].size[c.far ? 1 : 0] * 960.0;
        // The limit is 0.002 of the square of the craft's length in pixels: a craft 100 pixels
        // long needs a sum above 20. It is low because a craft fills little of that square, and it
        // merely rules out an empty picture.
        EXPECT_GT (cover, 0.02 * size * size * 0.1) << "the craft covers almost nothing";
        // And in the whole picture, over the sky and under the clouds.
        expectPicture (draw (flying (c.craft, c.rightward, c.far, c.variant), 320, 180));
        // Element 2 is above 0 while a craft is drawn and 0 when there is none.
        EXPECT_GT (sky.craftRect()[2], 0.0f);
    }
    // When the pass is over, the composite reads no craft.
    draw (settled(), 320, 180);
    EXPECT_EQ (sky.craftRect()[2], 0.0f);
}

TEST_F (SkyGlTest, LiveFileReplacesOrKeepsTheShaders)
{
    // The process id keeps test runs at the same time from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("sky_live_" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    const auto file = dir / "Live.cpp";
    auto section = [] (const char* name, const std::string& text)
    {
        // The spaces around the equals sign matter, as the sections are found by this exact
        // marker.
        return std::string (name) + " = R\"GLSL(" + text + ")GLSL\";\n";
    };
    auto write = [&] (const std::string& composite)
    {
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement.
        std::ofstream (file) << section ("vertex", shaders::vertex) << section ("common", shaders::common)
                             << section ("clouds", shaders::clouds) << section ("composite", composite);
    };
    // Ignores the scene altogether, so one red pixel proves that this composite is the one in use.
    const std::string red = "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    write (red);
    // Has to be set before create for the live file to be used.
    setenv ("SOLVANE_SKY_LIVE", file.c_str(), 1);
    ASSERT_TRUE (sky.create()) << sky.error;

    // The watcher reads the file off the GL thread; frames go on until it has been picked up.
    auto redness = [this]
    {
        const auto px = draw (settled(), 32, 18);
        return px[0] > 0.99f && px[1] < 0.01f && px[2] < 0.01f;
    };
    bool replaced = false;
    // Up to 200 frames with pauses of 20 ms, at least 4 s in all when the shader is not taken; it
    // ends at the first red frame.
    for (int i = 0; i < 200 && ! replaced; ++i)
    {
        replaced = redness();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    EXPECT_TRUE (replaced) << "the live composite was not taken";

    // A file that does not compile keeps the shaders in use.
    std::filesystem::last_write_time (file, std::filesystem::last_write_time (file) - std::chrono::seconds (5));
    write ("this does not compile");
    // Writing sets the time to now. Moving it ten seconds ahead makes it differ from that of the
    // first file even where timestamps are coarse, so the watcher sees a change.
    std::filesystem::last_write_time (file, std::filesystem::last_write_time (file) + std::chrono::seconds (10));
    // At least 0.8 s of frames, to give the watcher time to deliver the broken text while the
    // picture is checked.
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_TRUE (redness());
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    // TearDown calls destroy again, so a second call must be harmless.
    sky.destroy();
    unsetenv ("SOLVANE_SKY_LIVE");
    std::filesystem::remove_all (dir);
}

TEST_F (SkyGlTest, MeshesWithChannelsOutsideTheTablesDrawAsStatic)
{
    // A triangle whose vertices name channels 100, -3 and NaN: none of them may index the
    // shader's channel tables.
    std::vector<std::uint8_t> mesh (16 + 40 * 3 + 4 * 3, 0);
    // The file is a 16-byte header (8 bytes of name, padded by the zero fill, and two 32-bit
    // counts), then three vertices of 40 bytes and three indices of 4: 148 bytes in all.
    std::memcpy (mesh.data(), "CBMESH1", 7);
    const std::uint32_t counts[2] = { 3, 3 };
    std::memcpy (&mesh[8], counts, sizeof counts);
    const float vs[3] = { 100.5f, -3.0f, kNaN };
    for (int i = 0; i < 3; ++i)
    {
        craftfile::Vertex v {};
        // The corners are (0, -30, 0), (40, -30, 10) and (0, 40, 20), a triangle with real area,
        // so there is something to draw.
        v.pos[0] = i == 1 ? 40.0f : 0.0f;
        v.pos[1] = i == 2 ? 40.0f : -30.0f;
        v.pos[2] = static_cast<float> (i) * 10.0f;
        v.nrm[2] = 1.0f;
        v.u = 1.0f;
        v.v = vs[i];
        v.rgb[0] = v.rgb[1] = v.rgb[2] = 200;
        // Copied as bytes because the buffer is a plain byte array. Vertex i starts at 16 + 40i
        // and index i at 136 + 4i, which relies on a Vertex being 40 bytes.
        std::memcpy (&mesh[16 + 40 * static_cast<std::size_t> (i)], &v, sizeof v);
        const std::uint32_t index = static_cast<std::uint32_t> (i);
        std::memcpy (&mesh[16 + 120 + 4 * static_cast<std::size_t> (i)], &index, sizeof index);
    }
    // The lambda holds its own copy of the mesh and replaces one file; other names still come from
    // the embedded art.
    sky.files = [mesh] (const std::string& name)
    {
        return name == "caravan.mesh" ? mesh : craftFile (name);
    };
    ASSERT_TRUE (sky.create()) << sky.error;
    EXPECT_TRUE (sky.hasCraft (0));
    expectPicture (draw (flying (0, true, false), 320, 180));
    EXPECT_GT (sky.craftRect()[2], 0.0f);
}

TEST (LiveShaders, SectionsAreCutByTheirMarkers)
{
    struct Case
    {
        const char* text;
        const char* name;
        bool found;
        const char* out;
    };
    // A name must be followed directly by the marker, so "craft" does not match inside
    // "craftVertex". An unclosed section counts as missing and leaves the output empty. An empty
    // section is found, which the return value alone can tell from a missing one.
    const Case cases[] = {
        { "clouds = R\"GLSL(abc)GLSL\"", "clouds", true, "abc" },
        { "craftVertex = R\"GLSL(v)GLSL\" craft = R\"GLSL(f)GLSL\"", "craft", true, "f" },
        { "craftVertex = R\"GLSL(v)GLSL\"", "craft", false, "" },
        { "clouds = R\"GLSL(never closed", "clouds", false, "" },
        { "clouds=R\"GLSL(x)GLSL\"", "clouds", false, "" },
        { "a = R\"GLSL()GLSL\"", "a", true, "" },
    };
    for (const auto& c : cases)
    {
        std::string out;
        EXPECT_EQ (LiveShaders::cut (c.text, c.name, out), c.found) << c.text;
        EXPECT_EQ (out, c.out) << c.text;
    }
    LiveShaders::Sections s;
    // Three good sections are not enough: the composite is missing, so the whole split fails.
    EXPECT_FALSE (LiveShaders::split ("vertex = R\"GLSL(a)GLSL\" common = R\"GLSL(b)GLSL\" clouds = R\"GLSL(c)GLSL\"", s));
}

TEST (LiveShaders, TheWatcherReadsChangedFilesUpToTheCap)
{
    const auto dir = std::filesystem::temp_directory_path() / ("sky_watch_" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    struct Case
    {
        const char* name;
        std::size_t bytes;
        bool delivered;
    };
    // The cap is inclusive: a file of exactly kMaxBytes is delivered, and one byte more is not.
    const Case cases[] = { { "small", 100, true }, { "at the cap", LiveShaders::kMaxBytes, true }, { "over the cap", LiveShaders::kMaxBytes + 1, false } };
    for (const auto& c : cases)
    {
        const auto file = dir / c.name;
        std::ofstream (file) << std::string (c.bytes, 'x');
        LiveShaders live (file.string(), 0.01);
        std::optional<std::string> text;
        // Polls for at least 1 s. The file over the cap uses up the whole wait, since its absence
        // can be shown in no other way.
        for (int i = 0; i < 200 && ! text; ++i)
        {
            text = live.take();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        EXPECT_EQ (text.has_value(), c.delivered) << c.name;
        if (text)
        {
            EXPECT_EQ (text->size(), c.bytes);
        }
        EXPECT_FALSE (live.take().has_value()) << "an unchanged file is delivered once";
    }
    // A path that does not exist must yield nothing, without an error.
    LiveShaders missing ((dir / "absent").string(), 0.01);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (missing.take().has_value());
    std::filesystem::remove_all (dir);
}

TEST (Sprites, NozzleLines)
{
    const std::string text = "kv31_black_r_400.webp 0 0 408 90 11698\n"
                             "nozzle_kv31_r_400_1 19 46 5 -1000 0 0\n"
                             "nozzle_kv31_r_400_2 19 47 5 -1000 0 0\n"
                             "nozzle_kv31_r_400_3 30 60 4 -997 72 0\n"
                             "nozzle_kv31_r_400_4 40 70 4\n"
                             "x nozzle_kv31_l_400_1 1 2 3 4 5 6\n"
                             "nozzle_kv31_l_400_1 5 6 2 1000 0 0\n";
    struct Case
    {
        const char* key;
        std::size_t count;
        float exhaustX, exhaustY;
    };
    // Directions are stored in thousandths: -997 and 72 become -0.997 and 0.072. For the first
    // key, 19 46 and 30 60 remain, which makes two nozzles.
    const Case cases[] = {
        { "kv31_r_400", 2, -0.997f, 0.072f }, // the twin at 19 47 counts once; the short line is skipped
        { "kv31_l_400", 1, 1.0f, 0.0f },      // the prefix must start the line
        { "kv207_l_400", 0, 1.0f, 0.0f },     // no lines: the default stands
    };
    for (const auto& c : cases)
    {
        // The last two arguments are the default direction, kept when no line matches.
        const auto exits = parseNozzles (text, c.key, 1.0f, 0.0f);
        EXPECT_EQ (exits.nozzles.size(), c.count) << c.key;
        EXPECT_FLOAT_EQ (exits.exhaustX, c.exhaustX) << c.key;
        EXPECT_FLOAT_EQ (exits.exhaustY, c.exhaustY) << c.key;
    }
}

TEST (Sprites, PicturesThatAreNoWebpAreRefused)
{
    // An empty file, a RIFF header with no picture behind it, and bytes with no header at all.
    const std::vector<std::vector<std::uint8_t>> files = {
        {},
        { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P' },
        std::vector<std::uint8_t> (64, 0xFF),
    };
    for (const auto& f : files)
    {
        // Start at -1 to show that a refusal sets both sizes to 0.
        int w = -1, h = -1;
        EXPECT_TRUE (decodePremultiplied (f, w, h).empty());
        EXPECT_EQ (w, 0);
        EXPECT_EQ (h, 0);
    }
    int w = 0, h = 0;
    const auto hull = decodePremultiplied (craftFile ("kv31_black_l_400.webp"), w, h);
    // Must hold before the loop, which reads whole groups of four bytes.
    ASSERT_EQ (hull.size(), static_cast<std::size_t> (w * h * 4));
    // With premultiplied colour no channel can exceed its alpha. A fatal assertion stops at the
    // first bad pixel instead of reporting thousands.
    for (std::size_t i = 0; i < hull.size(); i += 4)
        ASSERT_LE (std::max ({ hull[i], hull[i + 1], hull[i + 2] }), hull[i + 3]) << "not premultiplied";
}
} // namespace solvane::tests
