#pragma once
// The sky's files by their file names, from the embedded resource sets: the craft set
// (meshes, descriptions, sprites, "nozzles.txt") and the baked set of the picture sky.
#include <cstdint>
#include <string_view>
#include <vector>

namespace solvane::sky
{
// A copy of the named file's bytes; empty when the set has no such file (names are exact:
// case matters) or the file is empty.
std::vector<std::uint8_t> craftFile (std::string_view fileName);
std::vector<std::uint8_t> bakedFile (std::string_view fileName);
} // namespace solvane::sky
