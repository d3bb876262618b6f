#pragma once
// A small software rasteriser that shows a craft model (its body and its propellers, read
// back through the craft file readers) from a few angles.
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>
#include <vector>

namespace solvane::art
{
using FileSource = std::function<std::vector<std::uint8_t> (const std::string&)>;

// A 2 x 2 sheet of views of the model with the given file base; invalid when its mesh does
// not read.
juce::Image previewModel (const std::string& base, const FileSource& files, int viewWidth = 640, int viewHeight = 400);
} // namespace solvane::art
