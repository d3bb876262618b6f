#pragma once
// The procedural 3-D craft: four models and the propellers and fan they turn.
#include "MeshBuilder.h"

#include <string>
#include <vector>

namespace solvane::art
{
struct Model
{
    std::string base;  // file base: base + ".mesh", base + ".txt"
    std::string about; // the description's comment line
    MeshBuilder mesh;
    std::vector<std::string> moving; // the description's spin and channel lines
};

// caravan, caravan_prop, acid_barge, acid_barge_prop, greenhouse, greenhouse_prop,
// airship_city, airship_city_fan.
std::vector<Model> buildModels();

// The description text of a model.
std::string descriptionOf (const Model& model);
} // namespace solvane::art
