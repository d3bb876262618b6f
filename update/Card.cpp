/*
 * Fills in the constant card that gives the kit Solvane's names, page and colour.
 */
#include "update/Card.h"

namespace solvane
{
const tarnwick::appkit::ProductCard kCard {
    "Pellomar",
    "Solvane",
    "solvane",
    "https://" SOLVANE_SITE_HOST "/tarnwick/solvane",
    "solvane",
    "Solvane",
    "",
    juce::Colour (0xff9778ffu),
};
} // namespace solvane
