/*
 * Draws a sky picture with OpenGL in passes: a small profile strip, the clouds at reduced size,
 * the craft, then a composite into the framebuffer the caller had bound. The helpers in gpu build
 * programs and textures, and SkyGl owns the resulting handles from create to destroy. Each render
 * first cleans the scene of bad numbers, takes up edited shaders if there are any, sizes the
 * clouds' target and derives the frame's colours, as the uniform setters read those as shared
 * state. The two bake methods send one pass into a framebuffer the caller has bound. All of it
 * needs a current GL context, and create must have succeeded before anything shows.
 */
#include "sky/SkyGl.h"

#include "sky/GlApi.h"
#include "sky/SkyShaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace solvane::gpu
{
namespace
{
// GL reports the length without the terminator, and the clamp keeps it within the buffer, so a log
// longer than the buffer comes back cut short.
std::string infoLog (Name object, bool isProgram)
{
    auto& g = gl();
    char text[2048] = {};
    GLsizei length = 0;
    if (isProgram)
        g.GetProgramInfoLog (object, sizeof text, &length, text);
    else
        g.GetShaderInfoLog (object, sizeof text, &length, text);
    return std::string (text, static_cast<std::size_t> (std::clamp<GLsizei> (length, 0, sizeof text)));
}

// Attaches the shader to prog only if it compiled. On failure error receives the stage's name and
// the driver's log, and prog is left for the caller to delete.
bool compile (Name prog, GLenum kind, const std::string& source, std::string& error)
{
    auto& g = gl();
    const Name shader = g.CreateShader (kind);
    const char* text = source.c_str();
    // The length is passed explicitly, so GL doesn't look for a terminator.
    const GLint length = static_cast<GLint> (source.size());
    g.ShaderSource (shader, 1, &text, &length);
    g.CompileShader (shader);
    GLint ok = GL_FALSE;
    g.GetShaderiv (shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        g.AttachShader (prog, shader);
    else
        error = (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + infoLog (shader, false);
    // Deleting an attached shader only marks it: GL keeps it until the program goes, so the
    // program becomes its sole owner. A shader that failed was never attached and is freed at
    // once.
    g.DeleteShader (shader);
    return ok == GL_TRUE;
}
} // namespace

// Returns 0 on failure with the reason in error, and leaves no program behind. The vertex stage is
// compiled first, so a fault there hides one in the fragment stage.
Name program (const std::string& vertex, const std::string& fragment, std::string& error,
              const std::vector<Attribute>& attributes)
{
    auto& g = gl();
    const Name prog = g.CreateProgram();
    if (! compile (prog, GL_VERTEX_SHADER, vertex, error) || ! compile (prog, GL_FRAGMENT_SHADER, fragment, error))
    {
        g.DeleteProgram (prog);
        return 0;
    }
    // Locations take effect only at link time, so they are bound before LinkProgram. Both names
    // may share location 0 as long as a vertex shader uses just one of them, and GL ignores a
    // bound name that the shader lacks.
    g.BindAttribLocation (prog, 0, "aPos");
    g.BindAttribLocation (prog, 0, "aZero");
    for (const auto& a : attributes)
        g.BindAttribLocation (prog, static_cast<GLuint> (a.location), a.name);
    g.LinkProgram (prog);
    GLint ok = GL_FALSE;
    g.GetProgramiv (prog, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        error = "link: " + infoLog (prog, true);
        g.DeleteProgram (prog);
        return 0;
    }
    return prog;
}

// Creates the texture if the name is 0, otherwise gives the same name new storage, so a resize
// keeps the handle. The contents are undefined until something is drawn into it, and the active
// unit's 2D binding ends at 0.
void colourTexture (Name& texture, int w, int h, Texels texels, bool linear)
{
    auto& g = gl();
    if (texture == 0)
        g.GenTextures (1, &texture);
    g.BindTexture (GL_TEXTURE_2D, texture);
    if (texels == Texels::kHalf)
        g.TexImage2D (GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    else if (texels == Texels::kFloats)
        g.TexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    else
        g.TexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Neither filter uses mipmaps. Only level 0 exists, and GL's default minifying filter would
    // make the texture incomplete.
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.BindTexture (GL_TEXTURE_2D, 0);
}

// Lets a method that binds its own target put the caller's back afterwards, which need not be
// framebuffer 0.
Name boundFramebuffer()
{
    GLint fbo = 0;
    gl().GetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    return static_cast<Name> (fbo);
}

// Makes a vertex array whose attribute 0 reads one zero float per vertex, so a shader must get its
// positions from something other than the buffer. The caller owns both the returned array and
// buffer. count must cover the vertices drawn; a negative one counts as 0.
Name attributeless (Name& buffer, int count)
{
    auto& g = gl();
    Name array = 0;
    g.GenVertexArrays (1, &array);
    g.BindVertexArray (array);
    g.GenBuffers (1, &buffer);
    g.BindBuffer (GL_ARRAY_BUFFER, buffer);
    const std::vector<float> zeros (static_cast<std::size_t> (std::max (count, 0)), 0.0f);
    g.BufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (zeros.size() * sizeof (float)), zeros.data(), GL_STATIC_DRAW);
    // VertexAttribPointer records the bound buffer in the vertex array, which is why the buffer
    // can be unbound below without losing the link.
    g.EnableVertexAttribArray (0);
    g.VertexAttribPointer (0, 1, GL_FLOAT, GL_FALSE, sizeof (float), nullptr);
    g.BindVertexArray (0);
    g.BindBuffer (GL_ARRAY_BUFFER, 0);
    return array;
}
} // namespace solvane::gpu

namespace solvane::sky
{
namespace
{
using gpu::boundFramebuffer;
using gpu::gl;

// Both directions have unit length, and a replacement should keep that.
constexpr std::array<float, 3> kRingNormal { { -0.3582381f, 0.8866703f, 0.29237172f } };
constexpr std::array<float, 3> kSunward { { -0.8031001f, -0.1853308f, -0.5662886f } };
// Location 0 is taken by the names that gpu::program binds itself, so these start at 1. The same
// list is used when shaders are rebuilt, which keeps the locations stable for vertex arrays
// already set up.
const std::vector<gpu::Attribute> kCraftAttributes { { "aNrm", 1 }, { "aUV", 2 }, { "aCol", 3 }, { "aKind", 4 } };

// With spoil set, a line that cannot compile follows the version, so create fails on its first
// fragment shader and its error path can be exercised.
std::string header (bool spoil)
{
    return spoil ? "#version 150\nthis is not GLSL;\n" : "#version 150\n";
}

std::string fullScreen()
{
    return std::string ("#version 150\n") + shaders::vertex;
}

// Mixes the bits by unsigned multiplication, which wraps by definition and so gives the same
// result on all platforms. The last shift keeps the top 8 bits, hence a value from 0 to 255.
std::uint32_t noiseHash (std::uint32_t k)
{
    std::uint32_t h = k * 0x9E3779B1u + 0x5BD1E995u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    return h >> 24;
}

// The masks wrap both coordinates at 256, negative ones included: x = 287 reads column 31 and x =
// -1 reads column 255.
std::uint8_t noiseAt (int x, int y)
{
    return static_cast<std::uint8_t> (noiseHash (static_cast<std::uint32_t> ((x & 255) + 256 * (y & 255))));
}

float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}

// The finite test comes first because clamp would let a NaN through. An infinity takes the
// fallback, not the nearer bound: in the range 0 to 1, 1.7 becomes 1 but infinity becomes the
// fallback.
float tidy (float v, float lo, float hi, float fallback)
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback;
}

Rgb tidy (Rgb c, Rgb fallback)
{
    return { tidy (c.r, 0.0f, 1.0f, fallback.r), tidy (c.g, 0.0f, 1.0f, fallback.g), tidy (c.b, 0.0f, 1.0f, fallback.b) };
}

// The scene as the shaders may see it: every value finite and within its range, so that no
// NaN or extreme reaches a uniform (a scene stepped by its owner is already so).
Scene drawable (const Scene& in)
{
    // Starting from a copy means that a field not named below passes through unchecked, so a new
    // numeric field needs its own line here.
    Scene s = in;
    // Wrapping at 3600 keeps the value small enough to stay precise once it is narrowed to float:
    // 3725.5 becomes 125.5. The sign is dropped first, as fmod would keep it.
    s.clock = std::isfinite (in.clock) ? std::fmod (std::abs (in.clock), 3600.0) : 0.0;
    for (auto& d : s.drift)
        d = tidy (d, 0.0f, 256.0f, 0.0f);
    for (auto& p : s.phase)
        p = tidy (p, 0.0f, 256.0f, 0.0f);
    s.spin = tidy (in.spin, 0.0f, 1.0f, 0.0f);
    s.motion = tidy (in.motion, 0.0f, 1.0f, 1.0f);
    s.amount = tidy (in.amount, 0.0f, 1.0f, 0.6f);
    s.reach = tidy (in.reach, 0.0f, 1.5f, 0.72f);
    s.rose = tidy (in.rose, 0.0f, 1.0f, 0.0f);
    s.density = tidy (in.density, 0.0f, 1.5f, 1.0f);
    s.tone = tidy (in.tone, 0.0f, 1.0f, 0.687f);
    s.mix = tidy (in.mix, 0.0f, 1.0f, 0.35f);
    s.band = tidy (in.band, 0.0f, 1.0f, 0.0f);
    s.voiceBShown = tidy (in.voiceBShown, 0.0f, 1.0f, 0.0f);
    s.tintA = tidy (in.tintA, {});
    s.tintB = tidy (in.tintB, {});
    s.tintTop = tidy (in.tintTop, {});
    s.dawn = tidy (in.dawn, { 1.0f, 0.5411765f, 0.2392157f });
    for (auto& l : s.levels)
        l = tidy (l, 0.0f, 1.0f, 0.0f);
    s.light = tidy (in.light, 0.0f, 1.0f, 1.0f);
    s.flash = tidy (in.flash, 0.0f, 1.0f, 0.0f);
    for (auto& f : s.flashAt)
        f = tidy (f, 0.0f, 1.0f, 0.5f);
    s.flashTint = tidy (in.flashTint, {});
    return s;
}

// Uniforms go to the program in use, so UseProgram must come first. A negative location means the
// linker found no such uniform, or that there is no program, and is skipped in this and the
// following overloads.
void uniform (int loc, float a)
{
    if (loc >= 0)
        gl().Uniform1f (loc, a);
}
void uniform (int loc, float a, float b)
{
    if (loc >= 0)
        gl().Uniform2f (loc, a, b);
}
void uniform (int loc, float a, float b, float c)
{
    if (loc >= 0)
        gl().Uniform3f (loc, a, b, c);
}
void uniform (int loc, float a, float b, float c, float d)
{
    if (loc >= 0)
        gl().Uniform4f (loc, a, b, c, d);
}
void uniform (int loc, const Rgb& c)
{
    uniform (loc, c.r, c.g, c.b);
}
void uniform (int loc, const std::array<float, 4>& v)
{
    uniform (loc, v[0], v[1], v[2], v[3]);
}
// Takes the number of a texture unit, not a texture name; the texture must be bound on that unit
// separately.
void sampler (int loc, int unit)
{
    if (loc >= 0)
        gl().Uniform1i (loc, unit);
}

// Zeroes the caller's handle, so a second call does nothing and a later test against 0 tells
// whether the object exists. The two functions below do the same.
void deleteProgram (gpu::Name& p)
{
    if (p != 0)
        gl().DeleteProgram (p);
    p = 0;
}

void deleteTexture (gpu::Name& t)
{
    if (t != 0)
        gl().DeleteTextures (1, &t);
    t = 0;
}

void deleteFramebuffer (gpu::Name& f)
{
    if (f != 0)
        gl().DeleteFramebuffers (1, &f);
    f = 0;
}
} // namespace

SkyGl::SkyGl() = default;

// Makes no GL call itself, so the owner has to call destroy while the context is still current.
SkyGl::~SkyGl() = default;

// Returns false with error set if the clouds, the sky or the clouds' target cannot be made. The
// profile pass, the craft and the GPU timing are optional: without them create still succeeds. It
// may be called again, since it begins by releasing what an earlier call made.
bool SkyGl::create (bool spoil)
{
    destroy();
    error.clear();
    if (! gl().loaded)
    {
        error = "the GL functions are not loaded";
        return false;
    }
    const std::string head = header (spoil);
    const std::string vertex = fullScreen();
    std::string why;
    cloudsProgram = gpu::program (vertex, head + shaders::common + shaders::clouds, why);
    if (cloudsProgram == 0)
    {
        error = "the clouds' shader: " + why;
        destroy();
        return false;
    }
    skyProgram = gpu::program (vertex, head + shaders::common + shaders::composite, why);
    if (skyProgram == 0)
    {
        error = "the sky's shader: " + why;
        destroy();
        return false;
    }
    // The same clouds source compiled as another pass. The define has to follow the version line,
    // which must come first in GLSL. If this fails the program stays 0 and the clouds are drawn
    // without the profile strip.
    topsProgram = gpu::program (vertex, std::string ("#version 150\n#define SKY_TOPS_PASS\n") + shaders::common + shaders::clouds, why);
    craftProgram = gpu::program (std::string ("#version 150\n") + shaders::craftVertex, head + shaders::common + shaders::craft,
                                 why, kCraftAttributes);
    // Built only after the craft program succeeded, so that why still holds the first failure when
    // it is printed below.
    if (craftProgram != 0)
        spriteProgram = gpu::program (std::string ("#version 150\n") + shaders::spriteVertex,
                                      head + shaders::common + shaders::sprite, why);
    // The two are kept or dropped together; half a pair would leave the craft unusable.
    if (craftProgram == 0 || spriteProgram == 0)
    {
        std::fprintf (stderr, "sky: no craft here, a shader would not build: %s\n", why.c_str());
        deleteProgram (craftProgram);
        deleteProgram (spriteProgram);
    }
    locate();
    // The draws with this array in the methods below use three vertices, which the four zeros
    // cover.
    vao = gpu::attributeless (vaoBuffer, 4);

    auto& g = gl();
    std::vector<std::uint8_t> texels (256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            auto* t = &texels[static_cast<std::size_t> ((y * 256 + x) * 4)];
            // The three channels hold one noise field at different offsets: green at (x, y) equals
            // red at (x + 37, y + 17), wrapped at 256. At x = 250 green therefore reads red's
            // column 31. Changing an offset here changes that relation for the shaders.
            t[0] = noiseAt (x, y);
            t[1] = noiseAt (x + 37, y + 17);
            t[2] = noiseAt (x + 101, y + 211);
            t[3] = 255;
        }
    g.GenTextures (1, &noise);
    g.BindTexture (GL_TEXTURE_2D, noise);
    g.PixelStorei (GL_UNPACK_ALIGNMENT, 1);
    g.TexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Repeating matches the wrap in noiseAt, so the offsets between channels also hold across the
    // texture's edge.
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.BindTexture (GL_TEXTURE_2D, 0);

    // Assume half floats can be rendered to, and let a small trial target prove it. A GPU that can
    // render to neither format is thus found here and not in the first render.
    halfFloat = true;
    if (! frame (16, 16))
    {
        const auto reason = error;
        destroy();
        error = reason;
        return false;
    }

    if (topsProgram != 0)
    {
        const gpu::Name before = boundFramebuffer();
        g.GenTextures (1, &topsTex);
        g.BindTexture (GL_TEXTURE_2D, topsTex);
        g.TexImage2D (GL_TEXTURE_2D, 0, GL_R32F, 128, 2, 0, GL_RED, GL_FLOAT, nullptr);
        g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g.BindTexture (GL_TEXTURE_2D, 0);
        g.GenFramebuffers (1, &topsFbo);
        g.BindFramebuffer (GL_FRAMEBUFFER, topsFbo);
        g.FramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, topsTex, 0);
        // Without a complete target both handles go back to 0. Later code tests topsFbo, not the
        // program, to decide whether the strip exists.
        if (g.CheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            deleteFramebuffer (topsFbo);
            deleteTexture (topsTex);
        }
        g.BindFramebuffer (GL_FRAMEBUFFER, before);
    }

    // All the entry points are needed, since a query that could be started but not read or deleted
    // would be of no use. Otherwise timing stays off and gpuMs keeps returning -1.
    timing = g.GenQueries != nullptr && g.GetQueryObjectui64v != nullptr && g.BeginQuery != nullptr
             && g.EndQuery != nullptr && g.GetQueryObjectiv != nullptr && g.DeleteQueries != nullptr;
    if (timing)
    {
        g.GenQueries (4, queries.data());
        pending = {};
        queryIndex = 0;
    }
    samples.clear();
    sampleIndex = 0;
    loadMeshes();

    // An empty variable counts as unset. With a path, render looks for new shader text there
    // through live.
    const char* path = std::getenv ("SOLVANE_SKY_LIVE");
    liveFile.reset();
    if (path != nullptr && *path != 0)
        liveFile = std::make_unique<LiveShaders> (path);
    return true;
}

// Looks up locations again after each build, because a newly linked program may number them
// differently. The braces fill the structs by position, so the order of names must match the order
// of their fields.
void SkyGl::locate()
{
    auto& g = gl();
    // Program 0 yields -1, which the uniform setters skip, so an absent optional program needs no
    // special case.
    auto at = [&g] (gpu::Name p, const char* name)
    { return p != 0 ? g.GetUniformLocation (p, name) : -1; };
    const auto c = cloudsProgram;
    cloudsLoc = { at (c, "uAspect"), at (c, "uTexel"), at (c, "uSunAt"), at (c, "uDrift"), at (c, "uPhase"),
                  at (c, "uShape"), at (c, "uLight"), at (c, "uPlanet"), at (c, "uTintA"), at (c, "uTintB"),
                  at (c, "uTintTop"), at (c, "uVoices"), at (c, "uFlash"), at (c, "uFlashTint"), at (c, "uNoise"),
                  at (c, "uDawn"), at (c, "uBake"), at (c, "uTops"), at (c, "uTopsOn") };
    const auto s = skyProgram;
    skyLoc = { at (s, "uClouds"), at (s, "uOrigin"), at (s, "uSize"), at (s, "uAspect"), at (s, "uSunAt"),
               at (s, "uPlanet"), at (s, "uRingN"), at (s, "uSun"), at (s, "uTime"), at (s, "uMix"),
               at (s, "uVoice"), at (s, "uNoise"), at (s, "uDawn"), at (s, "uBake"), at (s, "uCraft"),
               at (s, "uCraftRect"), at (s, "uCraftUv") };
    const auto t = topsProgram;
    topsLoc = { at (t, "uNoise"), at (t, "uDrift"), at (t, "uPhase"), at (t, "uShape") };
    const auto k = craftProgram;
    craftLoc = { at (k, "uM"), at (k, "uT"), at (k, "uTan"), at (k, "uWindow"), at (k, "uNF"),
                 at (k, "uTime"), at (k, "uChanA"), at (k, "uChanB"), at (k, "uPix"), at (k, "uSunDir"),
                 at (k, "uLook"), at (k, "uRow"), at (k, "uDawn") };
    const auto p = spriteProgram;
    spriteLoc = { at (p, "uQuad"), at (p, "uTurn"), at (p, "uPad"), at (p, "uTarget"), at (p, "uHull"),
                  at (p, "uGlow"), at (p, "uLook"), at (p, "uRow"), at (p, "uPx"), at (p, "uNoz"),
                  at (p, "uNozDir"), at (p, "uDawn") };
    // The position here is the index skyColours takes: 0 clouds, 1 sky, 2 craft, 3 sprite.
    const std::array<gpu::Name, 4> programs { { c, s, k, p } };
    for (std::size_t i = 0; i < programs.size(); ++i)
        colourLoc[i] = { at (programs[i], "uSkyRose"), at (programs[i], "uSkyDawn"), at (programs[i], "uSunGlow") };
}

// Makes sure the clouds' target has the given size, and costs nothing when it already does. The
// caller's framebuffer is bound again on success and on failure alike.
bool SkyGl::frame (int w, int h)
{
    if (cloudsFbo != 0 && cloudsW == w && cloudsH == h)
        return true;
    auto& g = gl();
    const gpu::Name before = boundFramebuffer();
    if (cloudsFbo == 0)
        g.GenFramebuffers (1, &cloudsFbo);
    auto allocate = [&]
    {
        // Linear filtering, because the composite stretches this smaller picture over the whole
        // view.
        gpu::colourTexture (cloudsTex, w, h, halfFloat ? gpu::Texels::kHalf : gpu::Texels::kBytes, true);
        g.BindFramebuffer (GL_FRAMEBUFFER, cloudsFbo);
        g.FramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cloudsTex, 0);
        return g.CheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool complete = allocate();
    // The drop to 8-bit storage lasts until the next create, so later resizes don't try half
    // floats again.
    if (! complete && halfFloat)
    {
        halfFloat = false;
        complete = allocate();
    }
    g.BindFramebuffer (GL_FRAMEBUFFER, before);
    if (! complete)
    {
        error = "the clouds' frame buffer is incomplete on this GPU";
        return false;
    }
    cloudsW = w;
    cloudsH = h;
    return true;
}

// Returns rose, dawn and glow, in that order, raised to the power 2.2 to turn display values into
// linear light. Tone slides the last two between their Lo and Hi colours: at 0.687 with the
// default dawn, dawn's green is 0.38 + 0.16 * 0.687 = 0.49, which becomes about 0.21.
std::array<std::array<float, 3>, 3> SkyGl::skyColoursOf (float tone, const Rgb& dawnColour)
{
    const float t = std::clamp (finiteOr (tone, 0.687f), 0.0f, 1.0f);
    const std::array<float, 3> d { { finiteOr (dawnColour.r, 1.0f), finiteOr (dawnColour.g, 0.5412f),
                                     finiteOr (dawnColour.b, 0.2392f) } };
    constexpr std::array<float, 3> kOrange { { 1.0f, 0.5412f, 0.2392f } };
    constexpr std::array<float, 3> kRose { { 0.62f, 0.30f, 0.42f } };
    constexpr std::array<float, 3> kDawnLo { { 0.86f, 0.38f, 0.17f } }, kDawnHi { { 1.0f, 0.54f, 0.24f } };
    constexpr std::array<float, 3> kGlowLo { { 0.95f, 0.42f, 0.16f } }, kGlowHi { { 1.0f, 0.58f, 0.28f } };
    std::array<std::array<float, 3>, 3> out {};
    for (std::size_t i = 0; i < 3; ++i)
    {
        // The chosen dawn colour relative to the reference orange, per channel. Choosing that
        // orange gives 1 and leaves the base colours as they are; no reference channel is 0, so
        // the division holds.
        const float shift = d[i] / kOrange[i];
        // Rose follows the shift by only 60 percent, so even a black dawn colour leaves it 40
        // percent of its base, while the other two go to black.
        out[0][i] = std::pow (0.4f * kRose[i] + 0.6f * std::clamp (kRose[i] * shift, 0.0f, 1.0f), 2.2f);
        out[1][i] = std::pow (std::clamp ((kDawnLo[i] + (kDawnHi[i] - kDawnLo[i]) * t) * shift, 0.0f, 1.0f), 2.2f);
        out[2][i] = std::pow (std::clamp ((kGlowLo[i] + (kGlowHi[i] - kGlowLo[i]) * t) * shift, 0.0f, 1.0f), 2.2f);
    }
    return out;
}

// Has to run before skyColours in each render or bake, or the previous scene's colours would be
// sent.
void SkyGl::frameColours (const Scene& scene)
{
    const auto c = skyColoursOf (scene.tone, scene.dawn);
    rose = c[0];
    dawn = c[1];
    glow = c[2];
}

// Sends the stored colours to the program in use, which must be the one that which stands for, as
// locations belong to one program. An index out of range is ignored.
void SkyGl::skyColours (int which)
{
    if (which < 0 || which >= static_cast<int> (colourLoc.size()))
        return;
    const auto& loc = colourLoc[static_cast<std::size_t> (which)];
    uniform (loc.rose, rose[0], rose[1], rose[2]);
    uniform (loc.dawn, dawn[0], dawn[1], dawn[2]);
    uniform (loc.glow, glow[0], glow[1], glow[2]);
}

// Expects the clouds' program in use and the frame's colours set. Positions are in units of the
// picture's height, so x runs with the aspect: at aspect 2 a flash at 0.5 across lands at 1.0. The
// sun and planet placements are repeated in render and bakeSky and must be changed together.
void SkyGl::cloudsUniforms (const Scene& scene, float aspect, const std::array<float, 4>& bake)
{
    const auto& l = cloudsLoc;
    uniform (l.aspect, aspect);
    uniform (l.texel, 1.0f / static_cast<float> (std::max (1, cloudsH)));
    uniform (l.sunAt, 0.3f * aspect, 0.1f);
    uniform (l.drift, scene.drift[0], scene.drift[1], scene.drift[2]);
    uniform (l.phase, scene.phase[0], scene.phase[1], scene.phase[2]);
    uniform (l.shape, scene.density, scene.amount, scene.reach, scene.band);
    uniform (l.light, scene.tone, scene.mix, scene.light, scene.levels[1]);
    uniform (l.planet, 0.63f * aspect, 0.43f, 0.15f);
    uniform (l.tintA, scene.tintA);
    uniform (l.tintB, scene.tintB);
    uniform (l.tintTop, scene.tintTop);
    uniform (l.dawn, scene.dawn);
    uniform (l.voices, scene.levels[2], scene.levels[3], scene.voiceBShown, scene.rose);
    uniform (l.flash, scene.flash, scene.flashAt[0] * aspect, scene.flashAt[1], 0.24f);
    uniform (l.flashTint, scene.flashTint);
    uniform (l.bake, bake);
    sampler (l.noise, 1);
    sampler (l.tops, 2);
    uniform (l.topsOn, topsFbo != 0 ? 1.0f : 0.0f);
    skyColours (0);
}

// Draws into the framebuffer bound on entry, within the given rectangle. An empty view or a
// missing sky program draws nothing.
void SkyGl::render (const Scene& input, int x, int y, int w, int h, float scale)
{
    if (w <= 0 || h <= 0 || skyProgram == 0)
        return;
    const Scene scene = drawable (input);
    // Comes before any program is put to use, since it may delete and replace them.
    live();
    const float s = std::isfinite (scale) ? scale : 1.0f;
    // The clouds' target is the view divided by d, at least 2 and at most 8. For a width of 1920,
    // scale 1.5 gives d = 3 and 640 texels, while scale 4 or more gives 240. Rounding up and the
    // floor of 1 keep tiny views from asking for an empty texture.
    const float d = s < 1.0f ? 2.0f : 2.0f * std::min (s, 4.0f);
    if (! frame (std::max (1, static_cast<int> (std::ceil (static_cast<float> (w) / d))),
                 std::max (1, static_cast<int> (std::ceil (static_cast<float> (h) / d)))))
        return;
    lastView = { { x, y, w, h } };
    frameColours (scene);

    auto& g = gl();
    const gpu::Name before = boundFramebuffer();
    GLint viewport[4] = {};
    g.GetIntegerv (GL_VIEWPORT, viewport);
    poll (false);
    bool timed = false;
    // A slot whose result hasn't been read is not started again; the frame simply goes untimed. No
    // return may be added between here and EndQuery, or the query would stay open.
    if (timing && ! pending[static_cast<std::size_t> (queryIndex)])
    {
        g.BeginQuery (GL_TIME_ELAPSED, queries[static_cast<std::size_t> (queryIndex)]);
        timed = true;
    }

    // State left on by the caller would spoil the passes; a scissor box, for instance, would clip
    // targets whose size has nothing to do with the window.
    g.Disable (GL_BLEND);
    g.Disable (GL_DEPTH_TEST);
    g.Disable (GL_SCISSOR_TEST);
    g.Disable (GL_CULL_FACE);
    g.BindVertexArray (vao);
    const float aspect = static_cast<float> (w) / static_cast<float> (h);

    // The strip is filled before the clouds because they sample it. It takes the same drift, phase
    // and shape values as they do, so that the two agree.
    if (topsFbo != 0)
    {
        g.BindFramebuffer (GL_FRAMEBUFFER, topsFbo);
        g.Viewport (0, 0, 128, 2);
        g.UseProgram (topsProgram);
        g.ActiveTexture (GL_TEXTURE1);
        g.BindTexture (GL_TEXTURE_2D, noise);
        sampler (topsLoc.noise, 1);
        uniform (topsLoc.drift, scene.drift[0], scene.drift[1], scene.drift[2]);
        uniform (topsLoc.phase, scene.phase[0], scene.phase[1], scene.phase[2]);
        uniform (topsLoc.shape, scene.density, scene.amount, scene.reach, scene.band);
        g.DrawArrays (GL_TRIANGLES, 0, 3);
    }

    g.BindFramebuffer (GL_FRAMEBUFFER, cloudsFbo);
    g.Viewport (0, 0, cloudsW, cloudsH);
    g.UseProgram (cloudsProgram);
    g.ActiveTexture (GL_TEXTURE1);
    g.BindTexture (GL_TEXTURE_2D, noise);
    g.ActiveTexture (GL_TEXTURE2);
    g.BindTexture (GL_TEXTURE_2D, topsTex);
    cloudsUniforms (scene, aspect, cloudsBake);
    g.DrawArrays (GL_TRIANGLES, 0, 3);

    const bool craftDrawn = drawCraft (scene, w, h);

    // Vertex array, framebuffer, viewport and program are set afresh here, so the composite
    // doesn't rely on what drawCraft leaves bound.
    g.BindVertexArray (vao);
    g.BindFramebuffer (GL_FRAMEBUFFER, before);
    g.Viewport (x, y, w, h);
    g.UseProgram (skyProgram);
    g.ActiveTexture (GL_TEXTURE0);
    g.BindTexture (GL_TEXTURE_2D, cloudsTex);
    sampler (skyLoc.clouds, 0);
    g.ActiveTexture (GL_TEXTURE1);
    g.BindTexture (GL_TEXTURE_2D, noise);
    sampler (skyLoc.noise, 1);
    const auto& l = skyLoc;
    uniform (l.origin, static_cast<float> (x), static_cast<float> (y));
    uniform (l.size, static_cast<float> (w), static_cast<float> (h));
    uniform (l.aspect, aspect);
    uniform (l.sunAt, 0.3f * aspect, 0.1f);
    uniform (l.planet, 0.63f * aspect, 0.43f, 0.15f);
    uniform (l.ringN, kRingNormal[0], kRingNormal[1], kRingNormal[2]);
    uniform (l.sun, kSunward[0], kSunward[1], kSunward[2]);
    uniform (l.time, static_cast<float> (scene.clock), scene.spin, scene.levels[0], scene.tone);
    uniform (l.mix, scene.mix);
    // The weights add up to 1 and the levels are already within 0 to 1, so the minimum only
    // catches rounding. Levels of 0.5 and 1.0 give 0.3 + 0.4 = 0.7.
    uniform (l.voice, scene.tintA.r, scene.tintA.g, scene.tintA.b,
             std::min (1.0f, 0.6f * scene.levels[2] + 0.4f * scene.levels[1]));
    uniform (l.dawn, scene.dawn);
    uniform (l.bake, skyBake);
    // A width of 0 stands for no craft, so a rectangle from an earlier frame is not shown again.
    uniform (l.craftRect, rect[0], rect[1], craftDrawn ? rect[2] : 0.0f, rect[3]);
    uniform (l.craftUv, rectUv[0], rectUv[1]);
    skyColours (1);
    g.ActiveTexture (GL_TEXTURE2);
    g.BindTexture (GL_TEXTURE_2D, craftDrawn ? craftTex : 0);
    sampler (l.craft, 2);
    g.DrawArrays (GL_TRIANGLES, 0, 3);
    g.BindTexture (GL_TEXTURE_2D, 0);

    if (timed)
    {
        g.EndQuery (GL_TIME_ELAPSED);
        pending[static_cast<std::size_t> (queryIndex)] = true;
        // Four slots in turn let results arrive some frames late without making the CPU wait for
        // them.
        queryIndex = (queryIndex + 1) % 4;
    }

    // Program, vertex array and units 0 to 2 end at zero, with unit 0 active, not at the caller's
    // former values. Only the framebuffer and the viewport are put back.
    g.BindVertexArray (0);
    g.UseProgram (0);
    g.ActiveTexture (GL_TEXTURE2);
    g.BindTexture (GL_TEXTURE_2D, 0);
    g.ActiveTexture (GL_TEXTURE1);
    g.BindTexture (GL_TEXTURE_2D, 0);
    g.ActiveTexture (GL_TEXTURE0);
    g.BindTexture (GL_TEXTURE_2D, 0);
    g.Viewport (viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Draws the clouds alone over a w by h viewport of the framebuffer bound by the caller, who must
// also set the viewport again afterwards.
void SkyGl::bakeClouds (const Scene& input, int w, int h, const std::array<float, 4>& bake, std::array<float, 2> sunAt)
{
    if (cloudsProgram == 0 || w <= 0 || h <= 0)
        return;
    const Scene scene = drawable (input);
    frameColours (scene);
    bakeBegin (cloudsProgram, w, h);
    cloudsUniforms (scene, static_cast<float> (w) / static_cast<float> (h), bake);
    // One texel of the picture in screen units, and no tops texture: the profile is worked
    // out per pixel at the fitted cells.
    uniform (cloudsLoc.texel, std::abs (bake[3] - bake[1]) / static_cast<float> (h));
    uniform (cloudsLoc.topsOn, 0.0f);
    uniform (cloudsLoc.sunAt, sunAt[0], sunAt[1]);
    bakeEnd();
}

// Draws the composite as a still into the caller's framebuffer: the clock and the levels are sent
// as 0 and the craft has no width. unitsHigh is a divisor and must not be 0.
void SkyGl::bakeSky (const Scene& input, int w, int h, float aspect, float unitsHigh, const std::array<float, 4>& bake)
{
    if (skyProgram == 0 || w <= 0 || h <= 0)
        return;
    const Scene scene = drawable (input);
    frameColours (scene);
    bakeBegin (skyProgram, w, h);
    sampler (skyLoc.noise, 1);
    sampler (skyLoc.clouds, 0);
    sampler (skyLoc.craft, 2);
    const auto& l = skyLoc;
    // Pixels per unit, used for both axes with an aspect of 1, so a unit is square whatever the
    // picture's shape: 1024 rows over 2 units give 512. The aspect parameter serves only to place
    // the sun and the planet.
    const float perUnit = static_cast<float> (h) / unitsHigh;
    uniform (l.origin, 0.0f, 0.0f);
    uniform (l.size, perUnit, perUnit);
    uniform (l.aspect, 1.0f);
    uniform (l.sunAt, 0.3f * aspect, 0.1f);
    uniform (l.planet, 0.63f * aspect, 0.43f, 0.15f);
    uniform (l.ringN, kRingNormal[0], kRingNormal[1], kRingNormal[2]);
    uniform (l.sun, kSunward[0], kSunward[1], kSunward[2]);
    uniform (l.time, 0.0f, scene.spin, 0.0f, scene.tone);
    uniform (l.mix, scene.mix);
    uniform (l.voice, scene.tintA.r, scene.tintA.g, scene.tintA.b, 0.0f);
    uniform (l.dawn, scene.dawn);
    uniform (l.bake, bake);
    uniform (l.craftRect, 0.0f, 0.0f, 0.0f, 0.0f);
    skyColours (1);
    bakeEnd();
}

// Leaves prog in use, so uniforms can be set between this and bakeEnd, which does the drawing.
// Unit 1 must stay active until then, since bakeEnd unbinds the noise from whichever unit is
// active.
void SkyGl::bakeBegin (gpu::Name prog, int w, int h)
{
    auto& g = gl();
    g.Disable (GL_BLEND);
    g.Disable (GL_DEPTH_TEST);
    g.BindVertexArray (vao);
    g.Viewport (0, 0, w, h);
    g.UseProgram (prog);
    g.ActiveTexture (GL_TEXTURE1);
    g.BindTexture (GL_TEXTURE_2D, noise);
}

void SkyGl::bakeEnd()
{
    auto& g = gl();
    g.DrawArrays (GL_TRIANGLES, 0, 3);
    g.BindVertexArray (0);
    g.UseProgram (0);
    g.BindTexture (GL_TEXTURE_2D, 0);
    g.ActiveTexture (GL_TEXTURE0);
}

// Collects finished timings. Without force, a query that isn't ready is left for a later call;
// with it, reading the result blocks until the GPU is done.
void SkyGl::poll (bool force)
{
    if (! timing)
        return;
    auto& g = gl();
    for (std::size_t i = 0; i < queries.size(); ++i)
    {
        if (! pending[i])
            continue;
        if (! force)
        {
            GLint ready = 0;
            g.GetQueryObjectiv (queries[i], GL_QUERY_RESULT_AVAILABLE, &ready);
            if (ready == 0)
                continue;
        }
        GLuint64 ns = 0;
        g.GetQueryObjectui64v (queries[i], GL_QUERY_RESULT, &ns);
        pending[i] = false;
        // Nanoseconds to milliseconds: 2500000 becomes 2.5.
        addSample (static_cast<float> (static_cast<double> (ns) * 1e-6));
    }
}

// Grows the list up to kSamples, then overwrites the oldest entry. The index wraps to 0 just as
// the list fills, so it then points at the oldest one.
void SkyGl::addSample (float ms)
{
    if (samples.size() < static_cast<std::size_t> (kSamples))
        samples.push_back (ms);
    else
        samples[static_cast<std::size_t> (sampleIndex)] = ms;
    sampleIndex = (sampleIndex + 1) % kSamples;
}

// The median, which a few slow frames barely move, or -1 while there are no samples. With an even
// count it is the upper of the middle two: 3, 1, 4, 2 gives 3.
float SkyGl::gpuMs() const
{
    if (samples.empty())
        return -1.0f;
    // nth_element reorders its range, so it works on a copy and the ring's order survives.
    auto copy = samples;
    const auto middle = copy.begin() + static_cast<std::ptrdiff_t> (copy.size() / 2);
    std::nth_element (copy.begin(), middle, copy.end());
    return *middle;
}

// Does nothing unless create was given a live path and the file has text to offer. Text that
// cannot be split or built leaves the present shaders in place.
void SkyGl::live()
{
    if (liveFile == nullptr)
        return;
    auto text = liveFile->take();
    if (! text)
        return;
    LiveShaders::Sections s;
    const char* path = liveFile->path().c_str();
    if (! LiveShaders::split (*text, s))
    {
        std::fprintf (stderr, "sky live: the four shaders are not all in %s\n", path);
        return;
    }
    if (rebuild (s))
        std::fprintf (stderr, "sky live: shaders from %s\n", path);
}

// Builds the new clouds and sky programs before deleting the old ones, so a failure in either
// keeps the working pair. The optional programs follow, and their failure doesn't undo the first
// two.
bool SkyGl::rebuild (const LiveShaders::Sections& s)
{
    const std::string v = "#version 150\n" + s.vertex;
    std::string why;
    const gpu::Name clouds = gpu::program (v, "#version 150\n" + s.common + s.clouds, why);
    if (clouds == 0)
    {
        std::fprintf (stderr, "sky live: the clouds' shader, kept the last one: %s\n", why.c_str());
        return false;
    }
    const gpu::Name sky = gpu::program (v, "#version 150\n" + s.common + s.composite, why);
    if (sky == 0)
    {
        gl().DeleteProgram (clouds);
        std::fprintf (stderr, "sky live: the sky's shader, kept the last one: %s\n", why.c_str());
        return false;
    }
    deleteProgram (cloudsProgram);
    deleteProgram (skyProgram);
    cloudsProgram = clouds;
    skyProgram = sky;
    // Uses the same clouds text, so that the strip follows the edited shape. If it fails to build,
    // the former program stays.
    if (topsProgram != 0)
    {
        const gpu::Name tops = gpu::program (v, "#version 150\n#define SKY_TOPS_PASS\n" + s.common + s.clouds, why);
        if (tops != 0)
        {
            deleteProgram (topsProgram);
            topsProgram = tops;
        }
    }
    // Only replaces a craft pair that create managed to build; one that was dropped there doesn't
    // come back through an edit.
    if (craftProgram != 0 && s.hasCraft)
    {
        gpu::Name craft = gpu::program ("#version 150\n" + s.craftVertex, "#version 150\n" + s.common + s.craft, why,
                                        kCraftAttributes);
        gpu::Name sprite = craft != 0 ? gpu::program ("#version 150\n" + s.spriteVertex,
                                                      "#version 150\n" + s.common + s.sprite, why)
                                      : 0;
        if (craft != 0 && sprite != 0)
        {
            deleteProgram (craftProgram);
            deleteProgram (spriteProgram);
            craftProgram = craft;
            spriteProgram = sprite;
        }
        else
        {
            // Either handle may be 0 here, which deleteProgram accepts.
            deleteProgram (craft);
            deleteProgram (sprite);
            std::fprintf (stderr, "sky live: the craft's shaders, kept the last ones: %s\n", why.c_str());
        }
    }
    // The swapped programs have locations of their own, so the stored ones are stale until this
    // runs.
    locate();
    return true;
}

// Can be called at any time and more than once, because the handles return to 0. If GL objects
// exist, their context must be current.
void SkyGl::destroy()
{
    liveFile.reset();
    if (gl().loaded)
    {
        auto& g = gl();
        freeCraft();
        deleteProgram (cloudsProgram);
        deleteProgram (skyProgram);
        deleteProgram (topsProgram);
        deleteProgram (craftProgram);
        deleteProgram (spriteProgram);
        if (vao != 0)
            g.DeleteVertexArrays (1, &vao);
        if (vaoBuffer != 0)
            g.DeleteBuffers (1, &vaoBuffer);
        deleteTexture (noise);
        deleteFramebuffer (cloudsFbo);
        deleteTexture (cloudsTex);
        deleteFramebuffer (topsFbo);
        deleteTexture (topsTex);
        // timing vouches that DeleteQueries was loaded, so it is cleared only after this.
        if (timing && queries[0] != 0)
            g.DeleteQueries (4, queries.data());
    }
    // Reset even when GL is not loaded. The size must go back to 0 along with the framebuffer so
    // that frame allocates anew.
    vao = vaoBuffer = 0;
    cloudsW = cloudsH = 0;
    queries = {};
    pending = {};
    queryIndex = 0;
    timing = false;
    lastView = {};
    cloudsLoc = {};
    skyLoc = {};
    topsLoc = {};
    craftLoc = {};
    spriteLoc = {};
    colourLoc = {};
}
} // namespace solvane::sky
