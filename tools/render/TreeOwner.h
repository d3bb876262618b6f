#pragma once

// A processor with nothing but the effect's parameter tree, for tools and tests that need the
// parameters as a host sees them without the whole effect (the tree needs an owning processor).

#include "processor/Params.h"
#include "tests/support/NullProcessor.h"

namespace solvane::render
{
struct TreeOwner final : tests::NullProcessor
{
    TreeOwner()
        : NullProcessor ("TreeOwner"),
          tree (*this, nullptr, "Solvane", params::layout())
    {
    }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace solvane::render
