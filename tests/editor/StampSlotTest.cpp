// The version stamp's header slot: its text width to the nearest pixel (halves to even), 15 px
// for the update dot or a 2 px margin, and the slot's 13 px of insets; never below 0.
#include "editor/SolvaneEditor.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
TEST (StampSlot, WidthFromTheTextToTheNearestPixel)
{
    const struct
    {
        float text;
        bool update;
        int slot;
    } cases[] = {
        { 37.2f, false, 52 },
        { 37.6f, false, 53 },
        { 38.4f, false, 53 },
        { 36.5f, false, 51 },
        { 37.5f, false, 53 },
        { 37.4f, true, 65 },
        { 38.0f, true, 66 },
        { 0.0f, false, 15 },
        { -40.0f, false, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SolvaneEditor::stampSlotWidth (c.text, c.update), c.slot) << c.text << (c.update ? " with the dot" : "");
}
} // namespace
} // namespace solvane::tests
