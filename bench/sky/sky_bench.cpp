// The sky's per-frame and load-time costs: one scene step (run once per frame, at up to
// 120 frames a second) and the reading of each embedded model. Best of three runs.
#include "sky/CraftFile.h"
#include "sky/CraftInfo.h"
#include "sky/EmbeddedArt.h"
#include "sky/Scene.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point t)
{
    return std::chrono::duration<double> (Clock::now() - t).count();
}
} // namespace

int main()
{
    const int steps = 2000000;
    double best = 1e30;
    float sink = 0.0f;
    for (int run = 0; run < 3; ++run)
    {
        solvane::sky::Scene scene;
        solvane::sky::Climate climate;
        scene.settle (climate);
        solvane::sky::Weather weather;
        const auto t = Clock::now();
        for (int i = 0; i < steps; ++i)
        {
            // A plucked input, and the freeze switched every few seconds, so every branch runs.
            const float pluck = std::exp (-0.05f * (float) (i % 240));
            weather.levels = { { pluck, 0.5f * pluck, 0.3f, 0.1f } };
            climate.freeze = (i / 600) % 2 == 1;
            scene.step (climate, weather, 1.0f / 120.0f);
        }
        best = std::min (best, secondsSince (t));
        sink += scene.flash + scene.drift[0];
    }
    std::printf ("scene step: %.1f ns (%.4f %% of a 120 Hz frame)\n", 1e9 * best / steps,
                 100.0 * (best / steps) * 120.0);

    for (const auto& row : solvane::sky::craftInfo)
    {
        if (! row.threeD)
            continue;
        const std::string file = std::string (row.fileBase) + ".mesh";
        const auto bytes = solvane::sky::craftFile (file);
        double read = 1e30;
        std::size_t vertices = 0;
        for (int run = 0; run < 3; ++run)
        {
            const auto t = Clock::now();
            const auto mesh = solvane::sky::craftfile::readMesh (bytes);
            read = std::min (read, secondsSince (t));
            vertices = mesh ? mesh->vertices.size() : 0;
        }
        std::printf ("readMesh %-18s %8zu bytes %6zu vertices %7.3f ms\n", file.c_str(), bytes.size(), vertices, 1e3 * read);
    }
    return sink == 12345.0f ? 1 : 0;
}
