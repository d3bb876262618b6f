#pragma once
// The components of the context's target over the scene: painted, where they were
// invalidated, into a software image (with the message lock held), the changed part uploaded
// to a texture, and the texture drawn over each frame with premultiplied alpha.
#include <juce_opengl/juce_opengl.h>

namespace tarnwick::appkit
{
class ComponentLayer
{
public:
    // GL thread, context current: builds the program, the texture and the vertex array
    // (GLSL 1.50 for a core context, 1.30 otherwise); false when the program does not build.
    bool create (bool core);
    // GL thread, context current.
    void release();

    // With the message lock held: paints the component where `dirty` (its own coordinates)
    // says, into an image of w x h device pixels; everything when the size changed.
    void paint (juce::Component& component, const juce::RectangleList<int>& dirty, int w, int h);
    // GL thread, lock released: uploads what the last paints changed.
    void upload();
    // GL thread: draws the image over the frame's w x h pixels.
    void draw (int w, int h);

private:
    juce::Image image;
    juce::Rectangle<int> changed;
    GLuint program = 0, vertices = 0, texture = 0;
    GLint heightAt = -1;
    int textureW = 0, textureH = 0;
};
} // namespace tarnwick::appkit
