#pragma once
// The application icon: the brand's block floating in a dusk sky, inside the central 824 px
// of a 1024 px square (the rest transparent).
#include <juce_graphics/juce_graphics.h>

namespace solvane::art
{
inline constexpr int kIconSize = 1024;
inline constexpr int kIconArt = 824;

juce::Image paintIcon();
} // namespace solvane::art
