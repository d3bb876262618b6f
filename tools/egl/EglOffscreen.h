#pragma once
// An OpenGL 3.2+ core context without a display or a window (EGL on Mesa's surfaceless
// platform), with the sky's GL functions loaded through it, and a frame buffer to draw into
// and read back. For the tests, the benchmark and the baker.
#include "sky/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solvane::egl
{
class Offscreen
{
public:
    Offscreen() = default;
    ~Offscreen();
    Offscreen (const Offscreen&) = delete;
    Offscreen& operator= (const Offscreen&) = delete;

    // Makes the context current on this thread; false with `error` set when there is none.
    bool open();
    std::string error;
    std::string renderer() const; // GL_RENDERER of the open context

private:
    void* display = nullptr;
    void* context = nullptr;
};

// A colour target of its own, bound for drawing while it lives. Float targets read back
// linear values; byte targets read back 8-bit RGBA.
class Target
{
public:
    Target (int width, int height, bool floating = false);
    ~Target();
    Target (const Target&) = delete;
    Target& operator= (const Target&) = delete;

    bool complete() const { return ok; }
    void bind() const;
    std::uint32_t framebuffer() const { return fbo; }
    std::vector<std::uint8_t> bytes() const; // RGBA, rows from the bottom
    std::vector<float> floats() const;       // RGBA, rows from the bottom

    const int width, height;

private:
    std::uint32_t fbo = 0, colour = 0;
    bool ok = false;
};

// Puts the scene's craft schedule in the middle of a pass of that craft, level at half the
// view's height, so that pictures of a craft show it whole and unfaded.
void holdCraft (sky::Scene& scene, int craft, int variant, bool rightward, bool far, float height = 0.5f);
} // namespace solvane::egl
