// The live sky's frame time on whatever OpenGL the machine offers offscreen (llvmpipe where
// there is no GPU): whole frames at 1360 x 765, scale 1, each finished before the next, with
// and without a crossing craft. Prints the median, the quartiles and the best in milliseconds
// (on a shared machine the best is the truest).
#include "sky/EmbeddedArt.h"
#include "sky/GlApi.h"
#include "sky/Scene.h"
#include "sky/SkyGl.h"
#include "sky/Sprites.h"
#include "tools/egl/EglOffscreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using namespace solvane;
using Clock = std::chrono::steady_clock;

struct Figures
{
    double best, q1, median, q3;
};

Figures measure (sky::SkyGl& renderer, sky::Scene scene, int w, int h, int frames)
{
    egl::Target target (w, h);
    std::vector<double> ms;
    sky::Climate climate;
    sky::Weather weather;
    weather.levels = { { 0.1f, 0.08f, 0.06f, 0.0f } };
    for (int i = 0; i < frames + 3; ++i)
    {
        const auto t = Clock::now();
        renderer.render (scene, 0, 0, w, h, 1.0f);
        gpu::gl().Finish();
        if (i >= 3) // the first frames build the targets
            ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - t).count());
        const auto craft = scene.craft;
        scene.step (climate, weather, 1.0f / 60.0f);
        scene.craft = craft; // keep the pass where it is
    }
    std::sort (ms.begin(), ms.end());
    return { ms.front(), ms[ms.size() / 4], ms[ms.size() / 2], ms[3 * ms.size() / 4] };
}
} // namespace

int main()
{
    egl::Offscreen context;
    if (! context.open())
    {
        std::fprintf (stderr, "no offscreen OpenGL: %s\n", context.error.c_str());
        return 1;
    }
    sky::SkyGl renderer;
    renderer.files = [] (const std::string& name)
    { return sky::craftFile (name); };
    if (! renderer.create())
    {
        std::fprintf (stderr, "%s\n", renderer.error.c_str());
        return 1;
    }
    sky::loadSprites (renderer, renderer.files);
    std::printf ("renderer: %s\n", context.renderer().c_str());

    sky::Scene scene;
    scene.settle ({});
    const auto plain = measure (renderer, scene, 1360, 765, 60);
    std::printf ("sky frame 1360 x 765: median %.1f ms (quartiles %.1f .. %.1f, best %.1f)\n", plain.median, plain.q1,
                 plain.q3, plain.best);

    for (int craft : { 0, 4 })
    {
        egl::holdCraft (scene, craft, 0, true, false);
        const auto f = measure (renderer, scene, 1360, 765, 40);
        std::printf ("with %s crossing: median %.1f ms (quartiles %.1f .. %.1f, best %.1f)\n",
                     sky::craftInfo[static_cast<std::size_t> (craft)].name, f.median, f.q1, f.q3, f.best);
    }
    std::printf ("GPU time by the timer queries: %.1f ms\n", static_cast<double> (renderer.gpuMs()));
    renderer.destroy();
    return 0;
}
