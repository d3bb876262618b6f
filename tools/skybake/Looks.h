#pragma once
// The climates the sky is looked at in, and the live sky drawn offscreen into pictures.
#include "sky/Scene.h"
#include "sky/SkyGl.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace solvane::skybake
{
struct Look
{
    std::string name;
    sky::Climate climate;
    float input = 0.08f; // the sound's level while it is stepped
    int craft = -1;      // a craft crossing, -1 none
};

std::vector<Look> looks();

// The scene after a minute of this climate and sound (and its craft in mid-pass).
sky::Scene sceneOf (const Look& look);

// One frame of the live renderer, w x h, as an opaque image.
juce::Image liveFrame (sky::SkyGl& renderer, const sky::Scene& scene, int w, int h);
} // namespace solvane::skybake
