// The crossing craft of the live sky: the 3-D models with their propellers and bending
// strands, the 2-D sprite craft, and the frame buffer just large enough for the craft's
// rectangle on the screen.
#include "sky/GlApi.h"
#include "sky/SkyGl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace solvane::sky
{
namespace
{
using craftfile::Mat3;
using craftfile::Vec3;
using gpu::gl;

constexpr float kTwoPi = 6.2831853f;

// Takes the images of the x, y and z axes and stores them column by column, the order
// UniformMatrix3fv expects when its transpose flag is GL_FALSE.
Mat3 columns (Vec3 a, Vec3 b, Vec3 c)
{
    return { { a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2] } };
}

Vec3 add (Vec3 a, Vec3 b)
{
    return { { a[0] + b[0], a[1] + b[1], a[2] + b[2] } };
}

Vec3 sub (Vec3 a, Vec3 b)
{
    return { { a[0] - b[0], a[1] - b[1], a[2] - b[2] } };
}

// Tells whether a vertex belongs to a strand that needs the second pass. The channel indexes the
// table directly, so it must already be 0..7, as upload ensures by replacing -1 with 0.
bool strandWithRadius (int channel, const craftfile::Table& table)
{
    const bool strand = channel == 1 || channel == 2 || channel == 5 || channel == 6 || channel == 7;
    return strand && table.b[static_cast<std::size_t> (channel)][craftfile::kRadius] > 0.0f;
}

// The vertex's channel, or -1 when its value names none of the eight.
int channelOf (float v)
{
    if (! std::isfinite (v))
        return -1;
    // The small offset forgives rounding just below a whole number: 2.99995 counts as channel 3,
    // not 2.
    const float c = std::floor (v + 0.0001f);
    return c >= 0.0f && c < static_cast<float> (craftfile::kChannels) ? static_cast<int> (c) : -1;
}

int roundUp64 (int v)
{
    // Sizes of 1 to 64 give 64, and 65 gives 128. Zero or less is treated as 1.
    return (std::max (v, 1) + 63) / 64 * 64;
}
} // namespace

bool SkyGl::hasCraft (int craft) const
{
    if (craft < 0 || craft >= kCraftCount)
        return false;
    if (craftInfo[static_cast<std::size_t> (craft)].threeD)
        return models[static_cast<std::size_t> (craft)].mesh >= 0;
    // Each craft owns four neighbouring slots, two variants times two directions. One filled slot
    // is enough here, so drawCraft still has to test the exact slot it needs.
    for (int i = 4 * craft; i < 4 * craft + 4; ++i)
        if (sprites[static_cast<std::size_t> (i)].hull != 0)
            return true;
    return false;
}

// Reads each 3-D craft's mesh and description through the files callback and uploads the body
// before its propellers. A body that can't be read or uploaded skips the whole craft; a propeller
// that fails is left out and the craft flies without it. Models keep indices into meshes, not
// pointers, because the vector may move its elements as it grows.
void SkyGl::loadMeshes()
{
    if (! files || craftProgram == 0)
        return;
    auto text = [this] (const std::string& name)
    {
        const auto bytes = files (name);
        return std::string (bytes.begin(), bytes.end());
    };
    for (std::size_t i = 0; i < craftInfo.size(); ++i)
    {
        const auto& row = craftInfo[i];
        if (! row.threeD)
            continue;
        const std::string base = row.fileBase;
        const auto mesh = craftfile::readMesh (files (base + ".mesh"));
        if (! mesh)
            continue;
        const auto table = craftfile::parseTxt (text (base + ".txt"));
        auto& model = models[i];
        model.mesh = upload (*mesh, table);
        if (model.mesh < 0)
            continue;
        // The largest strand amplitude in either direction, plus 2 units, becomes the margin by
        // which drawCraft widens the body's box. Without it, bending strands could leave the
        // rectangle and be cut off.
        float amp = 0.0f;
        for (const auto& a : table.a)
            amp = std::max (amp, std::abs (a[craftfile::kAmp]));
        model.reach = std::max (2.0f, amp + 2.0f);
        for (const auto& spin : table.spins)
        {
            const auto prop = craftfile::readMesh (files (spin.file));
            if (! prop)
                continue;
            const int index = upload (*prop, craftfile::parseTxt (text (craftfile::descriptionOf (spin.file))));
            if (index >= 0)
                model.props.push_back ({ index, spin.place, spin.axis, spin.turnsPerSecond });
        }
    }
}

// Checks the mesh, sorts its triangles into two groups, fills the GPU buffers and returns the new
// index in meshes, or -1 for a mesh it refuses. All checks come before the first GL object is
// created, so a refusal leaves nothing to free.
int SkyGl::upload (const craftfile::Mesh& mesh, const craftfile::Table& table)
{
    // Every index must name a vertex: the GPU would otherwise read outside the buffer.
    const auto count = mesh.vertices.size();
    if (count == 0 || count != mesh.vertexCount)
        return -1;
    for (const auto index : mesh.indices)
        if (index >= count)
            return -1;

    // A vertex whose channel is none of the eight is drawn as static (channel 0).
    auto vertices = mesh.vertices;
    bool second = false;
    std::vector<int> channels (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        int ch = channelOf (vertices[i].v);
        if (ch < 0)
        {
            vertices[i].v = 0.0f;
            ch = 0;
        }
        channels[i] = ch;
        // One vertex of kind 2 or on a strand with a radius is enough to give the whole mesh a
        // second pass.
        second = second || vertices[i].kind == 2 || strandWithRadius (ch, table);
    }

    // Triangles are regrouped so that one index buffer serves both passes: solid ones first, the
    // rest after them. A triangle is solid when its three corners share one kind other than 2 and
    // none lies on a strand with a radius. The order inside each group is kept, and one or two
    // leftover indices at the end are dropped by the division.
    std::vector<std::uint32_t> solid, rest;
    const auto triangles = mesh.indices.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t)
    {
        const std::uint32_t* tri = &mesh.indices[3 * t];
        const auto k = vertices[tri[0]].kind;
        bool isSolid = k != 2 && vertices[tri[1]].kind == k && vertices[tri[2]].kind == k;
        for (int j = 0; j < 3 && isSolid; ++j)
            isSolid = ! strandWithRadius (channels[tri[j]], table);
        auto& list = isSolid ? solid : rest;
        list.insert (list.end(), tri, tri + 3);
    }
    MeshGpu m;
    // The count must be taken before the rest is appended, since it marks where the second pass
    // starts.
    m.solidCount = static_cast<int> (solid.size());
    solid.insert (solid.end(), rest.begin(), rest.end());
    m.indexCount = static_cast<int> (solid.size());

    auto& g = gl();
    g.GenVertexArrays (1, &m.vao);
    g.BindVertexArray (m.vao);
    g.GenBuffers (1, &m.vbo);
    g.BindBuffer (GL_ARRAY_BUFFER, m.vbo);
    g.BufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (vertices.size() * sizeof (craftfile::Vertex)),
                  vertices.data(), GL_STATIC_DRAW);
    g.GenBuffers (1, &m.ibo);
    g.BindBuffer (GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    g.BufferData (GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr> (solid.size() * sizeof (std::uint32_t)),
                  solid.data(), GL_STATIC_DRAW);
    constexpr GLsizei kStride = sizeof (craftfile::Vertex);
    auto at = [] (std::size_t offset)
    { return reinterpret_cast<const void*> (offset); };
    // These offsets have to match the layout of craftfile::Vertex and the shader's attribute
    // locations. The three bytes at 32 are normalised to 0..1, while the byte at 35 is not, so a
    // value of 2 arrives as 2.0.
    for (GLuint a = 0; a < 5; ++a)
        g.EnableVertexAttribArray (a);
    g.VertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, kStride, at (0));
    g.VertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, kStride, at (12));
    g.VertexAttribPointer (2, 2, GL_FLOAT, GL_FALSE, kStride, at (24));
    g.VertexAttribPointer (3, 3, GL_UNSIGNED_BYTE, GL_TRUE, kStride, at (32));
    g.VertexAttribPointer (4, 1, GL_UNSIGNED_BYTE, GL_FALSE, kStride, at (35));
    // The vertex array is unbound first because it records the element buffer binding; unbinding
    // that buffer earlier would detach the indices from it.
    g.BindVertexArray (0);
    g.BindBuffer (GL_ARRAY_BUFFER, 0);
    g.BindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);

    m.lo = mesh.lo;
    m.hi = mesh.hi;
    m.chanA = table.a;
    m.chanB = table.b;
    m.hasSecond = second;
    meshes.push_back (m);
    return static_cast<int> (meshes.size()) - 1;
}

// Stores the pictures and exhaust data for one craft, variant and direction. Bad arguments or a
// hull of the wrong byte count return before the slot is touched, so an earlier sprite stays in
// use. Calling it again for the same slot refills the existing textures instead of creating new
// ones.
void SkyGl::setSprite (int craft, int variant, bool rightward, const std::vector<std::uint8_t>& hull,
                       const std::vector<std::uint8_t>* glowPixels, int width, int height,
                       const std::vector<Nozzle>& nozzles, float exhaustX, float exhaustY)
{
    if (skyProgram == 0 || spriteProgram == 0 || width <= 0 || height <= 0 || variant < 0 || variant > 1
        || craft < 0 || craft >= kCraftCount)
        return;
    const auto bytes = static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4;
    if (hull.size() != bytes)
        return;
    // Craft 2, variant 1, flying right gives 8 + 2 + 1 = slot 11. drawCraft uses the same formula.
    auto& slot = sprites[static_cast<std::size_t> (4 * craft + 2 * variant + (rightward ? 1 : 0))];
    auto& g = gl();
    auto put = [&g, width, height] (gpu::Name& texture, const std::uint8_t* pixels)
    {
        if (texture == 0)
            g.GenTextures (1, &texture);
        g.BindTexture (GL_TEXTURE_2D, texture);
        // Alignment 1 reads the rows as tightly packed, whatever an earlier upload left set.
        g.PixelStorei (GL_UNPACK_ALIGNMENT, 1);
        g.TexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        g.GenerateMipmap (GL_TEXTURE_2D);
        g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        g.TexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g.BindTexture (GL_TEXTURE_2D, 0);
    };
    put (slot.hull, hull.data());
    if (glowPixels != nullptr && glowPixels->size() == bytes)
        put (slot.glow, glowPixels->data());
    else
    {
        // A missing or wrongly sized glow is replaced by zeroes, so drawCraft can bind a glow
        // texture for every sprite that has a hull.
        const std::vector<std::uint8_t> dark (bytes, 0);
        put (slot.glow, dark.data());
    }
    slot.width = width;
    slot.height = height;
    slot.nozzles = nozzles;
    slot.exhaustX = exhaustX;
    slot.exhaustY = exhaustY;
}

// Releases the frame's GL objects but keeps craftW and craftH. craftFrame relies on that to grow
// from the old size; a caller who wants a smaller frame must zero both afterwards.
void SkyGl::freeCraftFrame()
{
    if (gl().loaded)
    {
        auto& g = gl();
        // Without multisampling both names refer to the same framebuffer, which is then deleted
        // only once, below.
        if (craftDrawFbo != 0 && craftDrawFbo != craftTexFbo)
            g.DeleteFramebuffers (1, &craftDrawFbo);
        if (craftTexFbo != 0)
            g.DeleteFramebuffers (1, &craftTexFbo);
        if (craftColourRb != 0)
            g.DeleteRenderbuffers (1, &craftColourRb);
        if (craftDepthRb != 0)
            g.DeleteRenderbuffers (1, &craftDepthRb);
        if (craftTex != 0)
            g.DeleteTextures (1, &craftTex);
    }
    // The names are cleared even when GL isn't loaded, so no later call takes a stale name for a
    // live object.
    craftDrawFbo = craftTexFbo = craftColourRb = craftDepthRb = craftTex = 0;
    craftSamples = 0;
}

void SkyGl::freeCraft()
{
    auto& g = gl();
    for (auto& m : meshes)
    {
        g.DeleteVertexArrays (1, &m.vao);
        g.DeleteBuffers (1, &m.vbo);
        g.DeleteBuffers (1, &m.ibo);
    }
    meshes.clear();
    // The models hold indices into the list just emptied, so they must be reset with it.
    models = {};
    for (auto& s : sprites)
    {
        if (s.hull != 0)
            g.DeleteTextures (1, &s.hull);
        if (s.glow != 0)
            g.DeleteTextures (1, &s.glow);
        s = SpriteGpu {};
    }
    freeCraftFrame();
    craftW = craftH = 0;
    rect = {};
}

// Makes sure a frame of at least w by h exists and returns whether it can be drawn into. A large
// enough frame is reused; otherwise a new one is built with each side rounded up to 64 and no
// smaller than before. A request for 100 by 40 gives 128 by 64, and a later 130 by 50 gives 192 by
// 64. The caller's framebuffer binding is restored on success and failure.
bool SkyGl::craftFrame (int w, int h)
{
    if (craftDrawFbo != 0 && craftW >= w && craftH >= h)
        return true;
    freeCraftFrame();
    craftW = std::max (craftW, roundUp64 (w));
    craftH = std::max (craftH, roundUp64 (h));
    auto& g = gl();
    const gpu::Name before = gpu::boundFramebuffer();
    const GLenum format = halfFloat ? GL_RGBA16F : GL_RGBA8;
    gpu::colourTexture (craftTex, craftW, craftH, halfFloat ? gpu::Texels::kHalf : gpu::Texels::kBytes, true);
    g.GenFramebuffers (1, &craftTexFbo);
    g.BindFramebuffer (GL_FRAMEBUFFER, craftTexFbo);
    g.FramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, craftTex, 0);
    bool ok = g.CheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    GLint maxSamples = 0;
    g.GetIntegerv (GL_MAX_SAMPLES, &maxSamples);
    // Two samples smooth the edges, but they live in renderbuffers, so drawCraft must resolve them
    // into craftTex before the picture can be sampled. maxSamples starts at 0, so a query that
    // writes nothing selects the plain path.
    if (ok && maxSamples > 1)
    {
        gpu::Name ms = 0;
        g.GenFramebuffers (1, &ms);
        g.BindFramebuffer (GL_FRAMEBUFFER, ms);
        g.GenRenderbuffers (1, &craftColourRb);
        g.BindRenderbuffer (GL_RENDERBUFFER, craftColourRb);
        g.RenderbufferStorageMultisample (GL_RENDERBUFFER, 2, format, craftW, craftH);
        g.FramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, craftColourRb);
        g.GenRenderbuffers (1, &craftDepthRb);
        g.BindRenderbuffer (GL_RENDERBUFFER, craftDepthRb);
        g.RenderbufferStorageMultisample (GL_RENDERBUFFER, 2, GL_DEPTH_COMPONENT24, craftW, craftH);
        g.FramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, craftDepthRb);
        if (g.CheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        {
            craftDrawFbo = ms;
            craftSamples = 2;
        }
        else
        {
            // A driver may refuse this combination. Its objects are removed and craftSamples stays
            // 0, which leads to the single-sample path below.
            g.DeleteFramebuffers (1, &ms);
            g.DeleteRenderbuffers (1, &craftColourRb);
            g.DeleteRenderbuffers (1, &craftDepthRb);
            craftColourRb = craftDepthRb = 0;
        }
    }
    if (ok && craftSamples == 0)
    {
        // The fallback draws straight into the texture and adds only a depth buffer. Both
        // framebuffer names become equal, which tells drawCraft that there is nothing to resolve.
        g.BindFramebuffer (GL_FRAMEBUFFER, craftTexFbo);
        g.GenRenderbuffers (1, &craftDepthRb);
        g.BindRenderbuffer (GL_RENDERBUFFER, craftDepthRb);
        g.RenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, craftW, craftH);
        g.FramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, craftDepthRb);
        ok = g.CheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        craftDrawFbo = craftTexFbo;
    }
    g.BindRenderbuffer (GL_RENDERBUFFER, 0);
    g.BindFramebuffer (GL_FRAMEBUFFER, before);
    // A zero name makes the next call free the leftovers and try again.
    if (! ok)
        craftDrawFbo = 0;
    return ok;
}

// Draws the flying craft into its own small frame and records where that frame belongs on the
// screen. It finds the craft's bounds in pixels, clips them to the screen, gets a frame that fits,
// draws the model or sprite and resolves the samples. It returns false when nothing was drawn. w
// and h must be positive, and the caller must restore its framebuffer and viewport, because both
// are left changed.
bool SkyGl::drawCraft (const Scene& scene, int w, int h)
{
    // A width of zero marks the craft as absent, whichever early return follows.
    rect[2] = 0.0f;
    const auto pose = scene.craft.pose();
    if (! pose.flying)
    {
        // Between flights the frame's memory is given back, and the zeroed size lets the next
        // craft start small.
        freeCraftFrame();
        craftW = craftH = 0;
        return false;
    }
    if (craftProgram == 0 || spriteProgram == 0 || ! (pose.fade > 0.0f) || pose.craft < 0 || pose.craft >= kCraftCount)
        return false;
    for (const float v : { pose.x, pose.y, pose.size, pose.angle, pose.roll, pose.tilt, pose.haze, pose.fade })
        if (! std::isfinite (v))
            return false;
    if (! std::isfinite (pose.clock))
        return false;
    const float aspect = static_cast<float> (w) / static_cast<float> (h);
    const auto& row = craftInfo[static_cast<std::size_t> (pose.craft)];
    const float fw = static_cast<float> (w), fh = static_cast<float> (h);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    auto span = [&] (float px, float py)
    {
        minX = std::min (minX, px);
        maxX = std::max (maxX, px);
        minY = std::min (minY, py);
        maxY = std::max (maxY, py);
    };

    Mat3 M {};
    Vec3 T {};
    float nearZ = 0.5f, farZ = 1.0f;
    const SpriteGpu* sprite = nullptr;
    float cx = 0.0f, cy = 0.0f, halfX = 0.0f, halfY = 0.0f, theta = 0.0f;
    const CraftModel& model = models[static_cast<std::size_t> (pose.craft)];
    if (row.threeD)
    {
        if (model.mesh < 0)
            return false;
        const auto& body = meshes[static_cast<std::size_t> (model.mesh)];
        const Vec3 lo = body.lo, hi = body.hi;
        const float R = model.reach;
        const float L = std::max (hi[0] - lo[0], hi[1] - lo[1]);
        // Only the top slice of the box, 60 units or 0.35 L deep, is used for centring, so long
        // hanging parts don't push the body up. With z from -300 to 40 and L 200, the slice starts
        // at -30 and the centre is 5 instead of -130.
        const float zTop = std::max (hi[2] - std::max (60.0f, 0.35f * L), lo[2]);
        // At distance D the view is 0.5 * aspect * D wide, so this D makes L fill the share
        // pose.size of the width. With L 200, size 0.2 and aspect 2, D is 1000 and the view 1000
        // wide. The floor of 0.02 keeps D finite for tiny sizes.
        const float D = L / std::max (0.5f * pose.size * aspect, 0.02f);
        auto rz = [] (float a)
        { return columns ({ { std::cos (a), std::sin (a), 0 } }, { { -std::sin (a), std::cos (a), 0 } }, { { 0, 0, 1 } }); };
        auto rx = [] (float b)
        { return columns ({ { 1, 0, 0 } }, { { 0, std::cos (b), std::sin (b) } }, { { 0, -std::sin (b), std::cos (b) } }); };
        auto ry = [] (float t)
        { return columns ({ { std::cos (t), 0, -std::sin (t) } }, { { 0, 1, 0 } }, { { std::sin (t), 0, std::cos (t) } }); };
        // Both headings set the model's z axis upright and turn its -y axis toward the flight
        // direction. Each is a pure rotation and not a mirror image, so lettering and triangle
        // winding stay right.
        const Mat3 heading = pose.rightward ? columns ({ { 0, 0, -1 } }, { { -1, 0, 0 } }, { { 0, 1, 0 } })
                                            : columns ({ { 0, 0, 1 } }, { { 1, 0, 0 } }, { { 0, 1, 0 } });
        // The heading acts first, then tilt, roll and finally the turn in the screen plane. The
        // constant -0.16 shows a level craft slightly from below.
        M = craftfile::mul (craftfile::mul (craftfile::mul (rz (pose.angle), rx (pose.roll - 0.16f)), ry (pose.tilt)), heading);
        const Vec3 c { { (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (zTop + hi[2]) / 2 } };
        // Subtracting the rotated centre makes the craft turn about that centre and puts it
        // exactly at pose.x, pose.y and depth D.
        T = sub ({ { (2 * pose.x - 1) * 0.25f * aspect * D, (2 * pose.y - 1) * 0.25f * D, -D } }, craftfile::apply (M, c));
        const Vec3 blo { { lo[0] - R, lo[1] - R, lo[2] - R } }, bhi { { hi[0] + R, hi[1] + R, hi[2] + R } };
        const Vec3 diag = sub (bhi, blo);
        const float r = 0.5f * std::sqrt (diag[0] * diag[0] + diag[1] * diag[1] + diag[2] * diag[2]);
        // The planes stay close to the widened box because a narrow range leaves more depth
        // precision. The near plane never comes closer than 0.5.
        nearZ = std::max (0.5f, D - 1.2f * r);
        farZ = D + 1.2f * r;
        for (int k = 0; k < 8; ++k)
        {
            const Vec3 corner { { (k & 1) ? bhi[0] : blo[0], (k & 2) ? bhi[1] : blo[1], (k & 4) ? bhi[2] : blo[2] } };
            const Vec3 p = add (craftfile::apply (M, corner), T);
            // A corner nearer than the near plane, or behind the eye, is projected as if on it,
            // which avoids a division by zero and a flipped sign.
            const float z = std::max (-p[2], nearZ);
            span ((p[0] / (z * 0.25f * aspect) * 0.5f + 0.5f) * fw, (p[1] / (z * 0.25f) * 0.5f + 0.5f) * fh);
        }
    }
    else
    {
        sprite = &sprites[static_cast<std::size_t> (4 * pose.craft + 2 * pose.variant + (pose.rightward ? 1 : 0))];
        if (pose.variant < 0 || pose.variant > 1 || sprite->hull == 0)
            return false;
        const float scale = pose.size * fw / static_cast<float> (sprite->width);
        halfX = static_cast<float> (sprite->width) * 0.5f * scale;
        halfY = static_cast<float> (sprite->height) * 0.5f * scale;
        // A flat picture can't roll, so half of the roll is shown as extra rotation.
        theta = pose.angle + 0.5f * pose.roll;
        cx = pose.x * fw;
        cy = pose.y * fh;
        for (int k = 0; k < 4; ++k)
        {
            // The quad is larger than the picture by the padding set further down: 0.24 of the
            // width and 0.12 of the height on each side, so 1 + 2 * 0.24 = 1.48 half widths.
            // Changing one means changing the other.
            const float qx = ((k & 1) ? 1.48f : -1.48f) * halfX, qy = ((k & 2) ? 1.24f : -1.24f) * halfY;
            span (cx + std::cos (theta) * qx - std::sin (theta) * qy, cy + std::sin (theta) * qx + std::cos (theta) * qy);
        }
    }
    if (! (std::isfinite (minX) && std::isfinite (maxX) && std::isfinite (minY) && std::isfinite (maxY)))
        return false;

    // Two extra pixels on each side leave room for soft edges, and clipping keeps the rectangle on
    // the screen. A craft entirely outside ends with a width or height below 1.
    const int x0 = static_cast<int> (std::max (std::floor (minX) - 2.0f, 0.0f));
    const int x1 = static_cast<int> (std::min (std::ceil (maxX) + 2.0f, fw));
    const int y0 = static_cast<int> (std::max (std::floor (minY) - 2.0f, 0.0f));
    const int y1 = static_cast<int> (std::min (std::ceil (maxY) + 2.0f, fh));
    const int rw = x1 - x0, rh = y1 - y0;
    if (rw < 1 || rh < 1)
        return false;
    // The width asked for is that of the whole craft, even while it is still entering. With 20 of
    // 300 pixels visible it asks for 304, so the frame needn't grow at every step.
    const int want = std::max (rw, static_cast<int> (std::min (std::ceil (maxX - minX) + 4.0f, fw)));
    // A frame of more than twice the needed area is dropped. The size must be zeroed too, or
    // craftFrame would rebuild it just as large.
    if (craftDrawFbo != 0 && static_cast<long> (craftW) * craftH > 2L * want * rh)
    {
        freeCraftFrame();
        craftW = craftH = 0;
    }
    if (! craftFrame (want, rh))
        return false;

    auto& g = gl();
    g.BindFramebuffer (GL_FRAMEBUFFER, craftDrawFbo);
    // The picture fills only the corner of the frame at its origin; rectUv later tells how much of
    // the texture that is.
    g.Viewport (0, 0, rw, rh);
    g.ClearColor (0, 0, 0, 0);
    // Clearing respects the depth mask, so writing has to be on before the clear or old depths
    // would remain.
    g.DepthMask (GL_TRUE);
    g.ClearDepth (1.0);
    g.Clear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g.Enable (GL_BLEND);
    // This blend expects colours already multiplied by their alpha, over a frame cleared to
    // transparent.
    g.BlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The wrap is done in double, because a large clock would lose its fine steps as a float.
    const float clock = static_cast<float> (std::fmod (pose.clock, 3600.0));

    if (row.threeD)
    {
        const auto& l = craftLoc;
        g.Enable (GL_DEPTH_TEST);
        // Equal depth has to pass, since the second pass draws triangles again whose depth the
        // first has already written.
        g.DepthFunc (GL_LEQUAL);
        g.UseProgram (craftProgram);
        if (l.tan >= 0)
            g.Uniform2f (l.tan, 0.25f * aspect, 0.25f);
        // Maps full-screen clip coordinates to the small frame. With fw 1000, rw 200 and x0 300
        // the scale is 5 and the offset 1: pixel 300 at -0.4 lands on -1, and pixel 500 at 0 lands
        // on 1.
        if (l.window >= 0)
            g.Uniform4f (l.window, fw / static_cast<float> (rw), fh / static_cast<float> (rh),
                         (fw - static_cast<float> (rw) - 2.0f * static_cast<float> (x0)) / static_cast<float> (rw),
                         (fh - static_cast<float> (rh) - 2.0f * static_cast<float> (y0)) / static_cast<float> (rh));
        if (l.nf >= 0)
            g.Uniform2f (l.nf, nearZ, farZ);
        if (l.time >= 0)
            g.Uniform1f (l.time, clock);
        // The view is half as high as it is distant, so this times the distance is the size of one
        // pixel in model units.
        if (l.pix >= 0)
            g.Uniform1f (l.pix, 0.5f / fh);
        // The light comes from a fixed point behind the craft, at 0.3 of the width and 0.1 of the
        // height. The constant z keeps the length above zero.
        const float sx = aspect * (0.3f - pose.x), sy = 0.1f - pose.y, sz = -1.2f;
        const float sl = std::sqrt (sx * sx + sy * sy + sz * sz);
        if (l.sunDir >= 0)
            g.Uniform3f (l.sunDir, sx / sl, sy / sl, sz / sl);
        if (l.row >= 0)
            g.Uniform2f (l.row, static_cast<float> (y0), fh);
        if (l.dawn >= 0)
            g.Uniform3f (l.dawn, scene.dawn.r, scene.dawn.g, scene.dawn.b);
        skyColours (2);
        auto drawMesh = [&] (const MeshGpu& m, const Mat3& turn, const Vec3& at, int pass)
        {
            if (pass == 1 && ! m.hasSecond)
                return;
            if (l.m >= 0)
                g.UniformMatrix3fv (l.m, 1, GL_FALSE, turn.data());
            if (l.t >= 0)
                g.Uniform3f (l.t, at[0], at[1], at[2]);
            if (l.chanA >= 0)
                g.Uniform4fv (l.chanA, craftfile::kChannels, m.chanA[0].data());
            if (l.chanB >= 0)
                g.Uniform4fv (l.chanB, craftfile::kChannels, m.chanB[0].data());
            g.BindVertexArray (m.vao);
            // The first pass draws all triangles, the second only those after solidCount. With 900
            // solid indices of 1200, the second draws 300 from byte 3600.
            const int first = pass == 0 ? 0 : m.solidCount;
            const int count = m.indexCount - first;
            if (count > 0)
                g.DrawElements (GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*> (static_cast<std::size_t> (first) * sizeof (std::uint32_t)));
        };
        for (int pass = 0; pass < 2; ++pass)
        {
            // Second-pass triangles are tested against the depth but don't write it, so they can't
            // hide each other.
            g.DepthMask (pass == 0 ? GL_TRUE : GL_FALSE);
            if (l.look >= 0)
                g.Uniform4f (l.look, scene.tone, pose.haze, pose.fade, static_cast<float> (pass));
            drawMesh (meshes[static_cast<std::size_t> (model.mesh)], M, T, pass);
            for (const auto& prop : model.props)
            {
                // Whole turns are removed in double before the conversion: 18.5 turns a second at
                // 100.1 s are 1851.85 turns, which leaves 0.85 or 5.34 radians. The unwrapped
                // clock is used because its hourly wrap could make a propeller jump.
                const double turns = static_cast<double> (prop.turnsPerSecond) * pose.clock;
                const float spin = kTwoPi * static_cast<float> (std::fmod (turns, 1.0));
                // The propeller spins about its own origin first and then follows the body; its
                // place is carried along by the same M and T.
                const Mat3 turn = craftfile::mul (M, craftfile::spinTurn (prop.axis, spin));
                drawMesh (meshes[static_cast<std::size_t> (prop.mesh)], turn, add (craftfile::apply (M, prop.place), T), pass);
            }
        }
        g.DepthMask (GL_TRUE);
        g.Disable (GL_DEPTH_TEST);
    }
    else
    {
        const auto& l = spriteLoc;
        g.UseProgram (spriteProgram);
        g.BindVertexArray (vao);
        g.ActiveTexture (GL_TEXTURE0);
        g.BindTexture (GL_TEXTURE_2D, sprite->hull);
        g.ActiveTexture (GL_TEXTURE1);
        g.BindTexture (GL_TEXTURE_2D, sprite->glow);
        if (l.hull >= 0)
            g.Uniform1i (l.hull, 0);
        if (l.glow >= 0)
            g.Uniform1i (l.glow, 1);
        // The centre is given relative to the small frame, while the half sizes stay in screen
        // pixels.
        if (l.quad >= 0)
            g.Uniform4f (l.quad, cx - static_cast<float> (x0), cy - static_cast<float> (y0), halfX, halfY);
        if (l.turn >= 0)
            g.Uniform2f (l.turn, std::cos (theta), std::sin (theta));
        if (l.pad >= 0)
            g.Uniform2f (l.pad, 0.24f, 0.12f);
        if (l.target >= 0)
            g.Uniform2f (l.target, static_cast<float> (rw), static_cast<float> (rh));
        if (l.look >= 0)
            g.Uniform4f (l.look, scene.tone, pose.haze, pose.far ? pose.fade * 0.85f : pose.fade, clock);
        if (l.row >= 0)
            g.Uniform2f (l.row, static_cast<float> (y0), fh);
        if (l.px >= 0)
            g.Uniform2f (l.px, static_cast<float> (sprite->width), static_cast<float> (sprite->height));
        // Up to four nozzles are passed and further ones ignored. The fourth number is 1 for a
        // filled slot and stays 0 for an empty one.
        std::array<float, 16> noz {};
        for (std::size_t i = 0; i < std::min<std::size_t> (4, sprite->nozzles.size()); ++i)
        {
            noz[4 * i] = sprite->nozzles[i].x;
            noz[4 * i + 1] = sprite->nozzles[i].y;
            noz[4 * i + 2] = sprite->nozzles[i].radius;
            noz[4 * i + 3] = 1.0f;
        }
        if (l.noz >= 0)
            g.Uniform4fv (l.noz, 4, noz.data());
        if (l.nozDir >= 0)
            g.Uniform2f (l.nozDir, sprite->exhaustX, sprite->exhaustY);
        if (l.dawn >= 0)
            g.Uniform3f (l.dawn, scene.dawn.r, scene.dawn.g, scene.dawn.b);
        skyColours (3);
        g.DrawArrays (GL_TRIANGLE_STRIP, 0, 4);
        g.BindTexture (GL_TEXTURE_2D, 0);
        // Texture unit 0 is left active with nothing bound, so later code doesn't bind to unit 1
        // by mistake.
        g.ActiveTexture (GL_TEXTURE0);
        g.BindTexture (GL_TEXTURE_2D, 0);
    }
    g.Disable (GL_BLEND);
    g.BindVertexArray (0);
    // Averages the samples into the texture. A multisample resolve needs source and target
    // rectangles of equal size, and depth isn't copied because only colour is used afterwards.
    if (craftDrawFbo != craftTexFbo)
    {
        g.BindFramebuffer (GL_READ_FRAMEBUFFER, craftDrawFbo);
        g.BindFramebuffer (GL_DRAW_FRAMEBUFFER, craftTexFbo);
        g.BlitFramebuffer (0, 0, rw, rh, 0, 0, rw, rh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    rect = { { static_cast<float> (x0) / fw, static_cast<float> (y0) / fh, static_cast<float> (rw) / fw,
               static_cast<float> (rh) / fh } };
    // A picture 300 wide in a frame 320 wide uses 0.9375 of the texture.
    rectUv = { { static_cast<float> (rw) / static_cast<float> (craftW), static_cast<float> (rh) / static_cast<float> (craftH) } };
    craftPx = { { x0, y0, rw, rh } };
    return true;
}

// Draws the craft once and copies its pixels into shot as floats, four per pixel, with the bottom
// row first. When nothing is drawn it returns false and leaves shot as it was.
bool SkyGl::bakeCraft (const Scene& scene, int w, int h, CraftShot& shot)
{
    if (w <= 0 || h <= 0 || skyProgram == 0)
        return false;
    // The colours for this scene are prepared before drawCraft, which asks for them through
    // skyColours.
    frameColours (scene);
    auto& g = gl();
    GLint before = 0;
    g.GetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &before);
    g.Disable (GL_BLEND);
    g.Disable (GL_DEPTH_TEST);
    const bool drawn = drawCraft (scene, w, h);
    if (drawn)
    {
        shot.x0 = craftPx[0];
        shot.y0 = craftPx[1];
        shot.width = craftPx[2];
        shot.height = craftPx[3];
        shot.rgba.assign (static_cast<std::size_t> (shot.width) * static_cast<std::size_t> (shot.height) * 4, 0.0f);
        // The pixels are read from the resolved texture, because ReadPixels can't read a
        // multisampled framebuffer.
        g.BindFramebuffer (GL_READ_FRAMEBUFFER, craftTexFbo);
        g.PixelStorei (GL_PACK_ALIGNMENT, 1);
        g.ReadPixels (0, 0, shot.width, shot.height, GL_RGBA, GL_FLOAT, shot.rgba.data());
    }
    // This binds both the read and the draw target to the earlier draw framebuffer, and it runs
    // whether or not the craft was drawn.
    g.BindFramebuffer (GL_FRAMEBUFFER, before);
    g.UseProgram (0);
    return drawn;
}
} // namespace solvane::sky
