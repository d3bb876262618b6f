#pragma once
// The live sky's OpenGL renderer: five programs (clouds, tops, sky composite, craft, sprite),
// the noise lattice, the clouds target at half the logical resolution, the tops profile, the
// craft target and four GPU timer queries. It runs only on the GL thread with an OpenGL 3.2
// core context current, and calls GL through solvane::gpu::gl(), which the host loads first.
#include "sky/CraftFile.h"
#include "sky/LiveShaders.h"
#include "sky/Scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace solvane::gpu
{
using Name = std::uint32_t; // a GL object name, 0 = none

struct Attribute
{
    const char* name;
    int location;
};

// Compiles and links; 0 and `error` ("vertex: ", "fragment: " or "link: " and the driver's
// log) on failure.
Name program (const std::string& vertex, const std::string& fragment, std::string& error,
              const std::vector<Attribute>& attributes = {});
enum class Texels
{
    kBytes, // RGBA8
    kHalf,  // RGBA16F
    kFloats // RGBA32F
};
// Allocates `texture` (generated when 0) at w x h, clamped to its edges, filtered linearly
// or not at all.
void colourTexture (Name& texture, int w, int h, Texels texels, bool linear);
// The frame buffer bound for drawing.
Name boundFramebuffer();
// A vertex array whose attribute 0 reads `count` zero floats from `buffer`.
Name attributeless (Name& buffer, int count);
} // namespace solvane::gpu

namespace solvane::sky
{
class SkyGl
{
public:
    struct Nozzle
    {
        float x = 0.0f, y = 0.0f, radius = 0.0f; // picture pixels, y down
    };

    struct SpriteGpu
    {
        gpu::Name hull = 0, glow = 0;
        int width = 0, height = 0;
        std::vector<Nozzle> nozzles;
        float exhaustX = -1.0f, exhaustY = 0.0f;
    };

    struct MeshGpu
    {
        gpu::Name vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0, solidCount = 0;
        craftfile::Vec3 lo {}, hi {};
        std::array<std::array<float, 4>, craftfile::kChannels> chanA {}, chanB {};
        bool hasSecond = false;
    };

    struct Prop
    {
        int mesh = -1;
        craftfile::Vec3 place {}, axis {};
        float turnsPerSecond = 0.0f;
    };

    struct CraftModel
    {
        int mesh = -1;
        std::vector<Prop> props;
        float reach = 2.0f;
    };

    // What the baker reads back of one craft drawn on its own.
    struct CraftShot
    {
        std::vector<float> rgba; // premultiplied linear, rows from the bottom
        int width = 0, height = 0;
        int x0 = 0, y0 = 0; // the rectangle's corner in the view, pixels from the lower left
    };

    static constexpr int kSprites = 28;
    static constexpr int kSamples = 61;

    SkyGl();
    ~SkyGl();
    SkyGl (const SkyGl&) = delete;
    SkyGl& operator= (const SkyGl&) = delete;

    bool create (bool spoil = false);
    void render (const Scene& scene, int x, int y, int w, int h, float scale);
    float gpuMs() const;
    void destroy();
    bool hasCraft (int craft) const;
    void setSprite (int craft, int variant, bool rightward, const std::vector<std::uint8_t>& hull,
                    const std::vector<std::uint8_t>* glow, int width, int height,
                    const std::vector<Nozzle>& nozzles, float exhaustX, float exhaustY);

    // For the baker: one clouds-program picture into the bound frame buffer with the given
    // bake values, or one sky-program picture; and the current pass's craft alone.
    void bakeClouds (const Scene& scene, int w, int h, const std::array<float, 4>& bake, std::array<float, 2> sunAt);
    void bakeSky (const Scene& scene, int w, int h, float aspect, float unitsHigh, const std::array<float, 4>& bake);
    bool bakeCraft (const Scene& scene, int w, int h, CraftShot& shot);

    // The frame's three linear sky colours (rose, dawn, glow) for a scene's tone and dawn.
    static std::array<std::array<float, 3>, 3> skyColoursOf (float tone, const Rgb& dawn);

    // Samples of GPU time (tests and the frame counter of the host).
    void addSample (float ms);
    int sampleCount() const { return static_cast<int> (samples.size()); }
    int cloudsWidth() const { return cloudsW; }
    int cloudsHeight() const { return cloudsH; }
    bool timingOn() const { return timing; }
    bool hasTops() const { return topsFbo != 0; }
    bool craftOn() const { return craftProgram != 0 && spriteProgram != 0; }
    const std::array<float, 4>& craftRect() const { return rect; }

    std::function<std::vector<std::uint8_t> (const std::string&)> files;
    std::string error;

private:
    struct CloudsLoc
    {
        int aspect = -1, texel = -1, sunAt = -1, drift = -1, phase = -1, shape = -1, light = -1, planet = -1,
            tintA = -1, tintB = -1, tintTop = -1, voices = -1, flash = -1, flashTint = -1, noise = -1, dawn = -1,
            bake = -1, tops = -1, topsOn = -1;
    };
    struct SkyLoc
    {
        int clouds = -1, origin = -1, size = -1, aspect = -1, sunAt = -1, planet = -1, ringN = -1, sun = -1,
            time = -1, mix = -1, voice = -1, noise = -1, dawn = -1, bake = -1, craft = -1, craftRect = -1,
            craftUv = -1;
    };
    struct TopsLoc
    {
        int noise = -1, drift = -1, phase = -1, shape = -1;
    };
    struct CraftLoc
    {
        int m = -1, t = -1, tan = -1, window = -1, nf = -1, time = -1, chanA = -1, chanB = -1, pix = -1,
            sunDir = -1, look = -1, row = -1, dawn = -1;
    };
    struct SpriteLoc
    {
        int quad = -1, turn = -1, pad = -1, target = -1, hull = -1, glow = -1, look = -1, row = -1, px = -1,
            noz = -1, nozDir = -1, dawn = -1;
    };
    struct ColourLoc
    {
        int rose = -1, dawn = -1, glow = -1;
    };

    void locate();
    bool frame (int w, int h);
    void poll (bool force);
    void skyColours (int which);
    void frameColours (const Scene& scene);
    void cloudsUniforms (const Scene& scene, float aspect, const std::array<float, 4>& bake);
    void live();
    void bakeBegin (gpu::Name program, int w, int h);
    void bakeEnd();
    bool rebuild (const LiveShaders::Sections& s);
    void loadMeshes();
    int upload (const craftfile::Mesh& mesh, const craftfile::Table& table);
    void freeCraft();
    void freeCraftFrame();
    bool craftFrame (int w, int h);
    bool drawCraft (const Scene& scene, int w, int h);

    std::unique_ptr<LiveShaders> liveFile;

    gpu::Name cloudsProgram = 0, skyProgram = 0;
    gpu::Name vao = 0, vaoBuffer = 0;
    gpu::Name noise = 0;
    gpu::Name cloudsFbo = 0, cloudsTex = 0;
    int cloudsW = 0, cloudsH = 0;
    bool halfFloat = true;
    gpu::Name topsProgram = 0, topsFbo = 0, topsTex = 0;
    TopsLoc topsLoc;

    gpu::Name craftProgram = 0, spriteProgram = 0;
    std::vector<MeshGpu> meshes;
    std::array<CraftModel, kCraftCount> models;
    gpu::Name craftDrawFbo = 0, craftTexFbo = 0, craftColourRb = 0, craftDepthRb = 0, craftTex = 0;
    int craftW = 0, craftH = 0, craftSamples = 0;
    std::array<float, 4> rect {}; // the craft rect: x, y, w, h as fractions of the view
    std::array<float, 2> rectUv {};
    std::array<int, 4> craftPx {}; // the craft rect in view pixels: x0, y0, w, h
    std::array<SpriteGpu, kSprites> sprites;
    CraftLoc craftLoc;
    SpriteLoc spriteLoc;

    std::array<float, 4> cloudsBake {}, skyBake {};
    CloudsLoc cloudsLoc;
    SkyLoc skyLoc;
    std::array<ColourLoc, 4> colourLoc;
    std::array<float, 3> rose {}, dawn {}, glow {};

    std::array<gpu::Name, 4> queries {};
    std::array<bool, 4> pending {};
    int queryIndex = 0;
    bool timing = false;
    std::vector<float> samples;
    int sampleIndex = 0;
    std::array<int, 4> lastView {};
};
} // namespace solvane::sky
