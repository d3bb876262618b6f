#include "Bake.h"

namespace solvane::skybake
{
int write (sky::SkyGl&, const juce::File&)
{
    return 1;
}
} // namespace solvane::skybake
