/*
 * Paints a JUCE component into a software image, uploads the changed part to an OpenGL texture and
 * blends it over the default framebuffer. After create, each frame goes through paint, upload and
 * draw in that order; all but paint need the OpenGL context current. paint gathers its changes in
 * one rectangle, which upload empties. Both use it and the image without a lock here, so they must
 * not run at the same time.
 */
#include "sky/ComponentLayer.h"

namespace tarnwick::appkit
{
using namespace juce::gl;

namespace
{
// A triangle that covers the viewport, made from the vertex index alone.
constexpr const char* kVertex = R"(
void main()
{
    vec2 p = vec2 (float ((gl_VertexID << 1) & 2), float (gl_VertexID & 2));
    gl_Position = vec4 (p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The image's rows run from the top; the frame's from the bottom.
constexpr const char* kFragment = R"(
uniform sampler2D layer;
uniform int height;
out vec4 colour;
void main()
{
    colour = texelFetch (layer, ivec2 (int (gl_FragCoord.x), height - 1 - int (gl_FragCoord.y)), 0);
}
)";

// The version goes in as its own string ahead of the body, because GLSL wants it before any other
// statement. Returns 0 on failure.
GLuint compile (GLenum kind, const char* version, const char* body)
{
    const GLuint shader = glCreateShader (kind);
    const GLchar* parts[] = { version, body };
    glShaderSource (shader, 2, parts, nullptr);
    glCompileShader (shader);
    GLint ok = GL_FALSE;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        glDeleteShader (shader);
        return 0;
    }
    return shader;
}
} // namespace

bool ComponentLayer::create (bool core)
{
    const char* version = core ? "#version 150\n" : "#version 130\n";
    const GLuint vs = compile (GL_VERTEX_SHADER, version, kVertex);
    const GLuint fs = compile (GL_FRAGMENT_SHADER, version, kFragment);
    if (vs != 0 && fs != 0)
    {
        program = glCreateProgram();
        glAttachShader (program, vs);
        glAttachShader (program, fs);
        // Takes effect only at linking, so it must come before glLinkProgram.
        glBindFragDataLocation (program, 0, "colour");
        glLinkProgram (program);
        GLint ok = GL_FALSE;
        glGetProgramiv (program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE)
        {
            glDeleteProgram (program);
            program = 0;
        }
    }
    if (vs != 0)
        glDeleteShader (vs);
    if (fs != 0)
        glDeleteShader (fs);
    // After a failed compile this relies on program having been 0 before the call, as release
    // leaves it.
    if (program == 0)
        return false;
    glUseProgram (program);
    glUniform1i (glGetUniformLocation (program, "layer"), 0);
    heightAt = glGetUniformLocation (program, "height");
    glUseProgram (0);
    // Holds no attributes, but a core profile draws nothing without a bound vertex array.
    glGenVertexArrays (1, &vertices);
    glGenTextures (1, &texture);
    return true;
}

void ComponentLayer::release()
{
    if (program != 0)
        glDeleteProgram (program);
    if (vertices != 0)
        glDeleteVertexArrays (1, &vertices);
    if (texture != 0)
        glDeleteTextures (1, &texture);
    program = vertices = texture = 0;
    // Zero sizes make the next upload allocate its texture again, and the empty image makes the
    // next paint cover everything.
    textureW = textureH = 0;
    image = {};
}

void ComponentLayer::paint (juce::Component& component, const juce::RectangleList<int>& dirty, int w, int h)
{
    if (w < 1 || h < 1 || component.getWidth() < 1 || component.getHeight() < 1)
        return;
    const bool sized = image.isValid() && image.getWidth() == w && image.getHeight() == h;
    if (! sized)
        image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    // Dirty areas are scaled and rounded outward: at 600 image pixels for a width of 400, x from 1
    // to 3 becomes 1.5 to 4.5 and covers 1 to 5. A new image ignores them and is painted whole.
    const auto toImage = juce::AffineTransform::scale (static_cast<float> (w) / static_cast<float> (component.getWidth()),
                                                       static_cast<float> (h) / static_cast<float> (component.getHeight()));
    juce::RectangleList<int> area;
    if (! sized)
        area.add (image.getBounds());
    else
        for (const auto& r : dirty)
            area.add (r.toFloat().transformedBy (toImage).getSmallestIntegerContainer());
    area.clipTo (image.getBounds());
    if (area.isEmpty())
        return;
    // Cleared first, or old pixels would show through translucent parts of the component.
    for (const auto& r : area)
        image.clear (r);
    {
        juce::Graphics g (image);
        // The clip is in image pixels, so it must be set before the transform is added.
        g.reduceClipRegion (area);
        g.addTransform (toImage);
        component.paintEntireComponent (g, false);
    }
    // One bounding box is kept: 10 by 10 areas at (0, 0) and (90, 90) upload as 100 by 100.
    changed = changed.isEmpty() ? area.getBounds() : changed.getUnion (area.getBounds());
}

void ComponentLayer::upload()
{
    if (! image.isValid())
        return;
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture);
    if (textureW != image.getWidth() || textureH != image.getHeight())
    {
        textureW = image.getWidth();
        textureH = image.getHeight();
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, textureW, textureH, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // New storage has undefined contents, so the whole image must follow.
        changed = image.getBounds();
    }
    if (! changed.isEmpty())
    {
        // JUCE's software ARGB pixels are premultiplied, stored B, G, R, A.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
        // The row length counts pixels, not bytes: a stride of 2400 with 4-byte pixels gives 600.
        glPixelStorei (GL_UNPACK_ROW_LENGTH, pixels.lineStride / pixels.pixelStride);
        glTexSubImage2D (GL_TEXTURE_2D, 0, changed.getX(), changed.getY(), changed.getWidth(), changed.getHeight(),
                         GL_BGRA, GL_UNSIGNED_BYTE, pixels.getPixelPointer (changed.getX(), changed.getY()));
        // This setting belongs to the context and would skew later uploads if left.
        glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
        changed = {};
    }
    glBindTexture (GL_TEXTURE_2D, 0);
}

void ComponentLayer::draw (int w, int h)
{
    // The shader fetches texel for pixel without scaling, so nothing is drawn until the texture
    // matches the frame's size.
    if (program == 0 || textureW != w || textureH != h)
        return;
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glViewport (0, 0, w, h);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glEnable (GL_BLEND);
    // Premultiplied colour is added as it is: 0.5 at alpha 0.5 over 0.2 gives 0.5 + 0.2 * 0.5 =
    // 0.6.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture);
    glUseProgram (program);
    // Flips the rows: at height 600, the frame's bottom row 0 reads image row 599.
    glUniform1i (heightAt, h);
    glBindVertexArray (vertices);
    glDrawArrays (GL_TRIANGLES, 0, 3);
    glBindVertexArray (0);
    glUseProgram (0);
    glBindTexture (GL_TEXTURE_2D, 0);
    // Only blending, the texture, the program and the vertex array are reset; the viewport, the
    // framebuffer and the disabled tests stay as set here.
    glDisable (GL_BLEND);
}
} // namespace tarnwick::appkit
