#pragma once
// The three 2-D craft as painted sprites: for each craft, variant and direction a hull
// picture (RGBA) and a glow picture (light added over the sky), and the engine exits.
#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace solvane::art
{
struct Nozzle
{
    float x, y, radius; // picture pixels, y down
};

struct Sprite
{
    std::string key; // base + "_" + direction + "_400", e.g. "kv31_r_400"
    std::string hullFile;
    std::string glowFile;
    juce::Image hull; // ARGB
    juce::Image glow; // RGB light on black, the hull's size
    std::vector<Nozzle> nozzles;
    int exhaustX = 0, exhaustY = 0; // the exhaust's way, times 1000
};

// All 8 sprites: kv31 l/r, kv207 l/r, kv100 l/r, kv100 pl/pr.
std::vector<Sprite> paintSprites();

// The "nozzles.txt" text for the sprites and the byte sizes of their hull pictures.
std::string nozzlesText (const std::vector<Sprite>& sprites, const std::vector<std::size_t>& hullBytes,
                         const std::vector<std::size_t>& glowBytes);

// WebP, lossless, from an image (its alpha kept).
std::vector<std::uint8_t> encodeWebp (const juce::Image& image);
// A WebP decoded to ARGB; invalid when it does not decode.
juce::Image decodeWebp (const std::vector<std::uint8_t>& bytes);
} // namespace solvane::art
