#pragma once
// The 2-D craft: hull and glow pictures per variant and direction, and the engine exits of
// "nozzles.txt", uploaded into the renderer's sprite slots.
#include "sky/SkyGl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::sky
{
using FileSource = std::function<std::vector<std::uint8_t> (const std::string&)>;

struct SpriteExits
{
    std::vector<SkyGl::Nozzle> nozzles;
    float exhaustX = -1.0f, exhaustY = 0.0f;
};

// The exits of one sprite picture ("nozzle_" + key + "_" lines); the exhaust starts as the
// given default and takes the direction of the last whole line that gives one (a zero
// direction leaves it as it was). A second exit within 1.5 pixels and 0.01 of radius of one
// already listed counts once.
SpriteExits parseNozzles (std::string_view text, std::string_view key, float defaultX, float defaultY);

// A WebP picture as RGBA8 with the colour premultiplied by alpha, rows from the top; empty
// when the bytes are no WebP picture.
std::vector<std::uint8_t> decodePremultiplied (const std::vector<std::uint8_t>& file, int& width, int& height);

void loadSprites (SkyGl& sky, const FileSource& files);
} // namespace solvane::sky
