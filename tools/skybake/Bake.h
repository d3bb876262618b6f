#pragma once
// The picture sky's baked set and the still picture, drawn by the live renderer.
#include "sky/SkyGl.h"

#include <juce_core/juce_core.h>

namespace solvane::skybake
{
// Writes <assets>/sky/baked/* and <assets>/sky/still/still.webp; 0 on success.
int write (sky::SkyGl& renderer, const juce::File& assets);
} // namespace solvane::skybake
