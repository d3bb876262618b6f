#include <gtest/gtest.h>

#include "appkit/PresetOrder.h"

namespace solvane::tests
{
using namespace tarnwick::appkit::presetmenu;

namespace
{
// The product's list: the default and three factory presets in one section.
Input product (int kind, int index, std::string name = {})
{
    Input in;
    in.sections = { "Solvane" };
    in.factory = { { 0, "Octave cloud" }, { 0, "Fifth and octave" }, { 0, "Under the cloud" } };
    in.kind = kind;
    in.index = index;
    in.currentName = std::move (name);
    return in;
}
} // namespace

TEST (PresetOrder, DefaultThenSectionsInOrderThenUsers)
{
    Input in;
    in.sections = { "One", "Two" };
    // Listed out of section order, and one entry of a section that does not exist.
    in.factory = { { 1, "b0" }, { 0, "a0" }, { 5, "lost" }, { 1, "b1" }, { 0, "a1" } };
    in.users = { "mine", "yours" };
    const std::vector<Step> expected { { 1, -1 }, { 2, 1 }, { 2, 4 }, { 2, 0 }, { 2, 3 }, { 3, 0 }, { 3, 1 } };
    EXPECT_EQ (order (in), expected);

    EXPECT_EQ (order (Input {}), (std::vector<Step> { { 1, -1 } }));
}

TEST (PresetOrder, NeighboursWrapAround)
{
    struct Case
    {
        Input in;
        int direction;
        Step expected;
    };
    const Case cases[] = {
        { product (1, -1), +1, { 2, 0 } }, // default -> first factory
        { product (1, -1), -1, { 2, 2 } }, // default <- wraps to the last
        { product (2, 2), +1, { 1, -1 } }, // last -> wraps to the default
        { product (2, 1), -1, { 2, 0 } },
        { product (2, 1), 0, { 2, 2 } },    // 0 counts as forward
        { product (0, -1), +1, { 1, -1 } }, // nothing recognised: the default both ways
        { product (0, -1), -1, { 1, -1 } },
        { product (2, 7), +1, { 1, -1 } }, // an index that names no factory entry
        { Input {}, +1, { 1, -1 } },       // only the default
    };
    for (const auto& c : cases)
    {
        const auto got = neighbour (c.in, c.direction);
        EXPECT_EQ (got, c.expected) << "kind " << c.in.kind << " index " << c.in.index << " dir " << c.direction
                                    << " got " << got.kind << "," << got.index;
    }
}

TEST (PresetOrder, UserPresetsAreRecognisedByName)
{
    auto in = product (3, -1, "Twin");
    in.users = { "Solo", "Twin", "Twin" };
    EXPECT_EQ (neighbour (in, +1), (Step { 3, 2 })); // steps from the first "Twin"
    EXPECT_EQ (neighbour (in, -1), (Step { 3, 0 }));

    in.currentName = "twin"; // byte for byte
    EXPECT_EQ (neighbour (in, +1), (Step { 1, -1 }));

    in.currentName = "Solo";
    in.users = { "Solo" };
    EXPECT_EQ (neighbour (in, +1), (Step { 1, -1 })); // the last user wraps to the default
}
} // namespace solvane::tests
