// Where the main window opens: the stored position clamped into its display, or centred.
#include "standalone/StandaloneFilterWindow.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
using Window = juce::StandaloneFilterWindow;

// Calls placeWindow with made-up display rectangles, so no window or real screen is needed. Each
// case gives a stored position and the display holding it, if there is one, and the result must
// keep the window's size whatever happens to its position.
TEST (WindowPlacement, StoredPositionIsClampedOrTheWindowCentred)
{
    const juce::Rectangle<int> primary { 0, 0, 1920, 1080 };
    const juce::Rectangle<int> second { 1920, 0, 1280, 1024 };
    const juce::Point<int> size { 800, 600 };

    struct Case
    {
        const char* name;
        juce::Point<int> stored;
        std::optional<juce::Rectangle<int>> holding;
        juce::Point<int> expected;
    };
    // Either coordinate at -100 means unset and centres the window on the primary display: (1920 -
    // 800) / 2 = 560, (1080 - 600) / 2 = 240. On the second display the furthest position is 1920
    // + 1280 - 800 = 2400 across and 1024 - 600 = 424 down. A window too large for its display
    // keeps the top left corner.
    const std::vector<Case> cases {
        { "inside", { 100, 50 }, primary, { 100, 50 } },
        { "x unset", { -100, 50 }, primary, { 560, 240 } },
        { "y unset", { 100, -100 }, primary, { 560, 240 } },
        { "both unset", { -100, -100 }, std::nullopt, { 560, 240 } },
        { "off the right and bottom", { 5000, 5000 }, second, { 2400, 424 } },
        { "off the left and top", { -3000, -50 }, primary, { 0, 0 } },
        { "window larger than the display", { 2000, 10 }, juce::Rectangle<int> { 1920, 0, 600, 400 }, { 1920, 0 } },
        { "no display holds it", { 100, 50 }, std::nullopt, { 560, 240 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placed = Window::placeWindow (c.stored, size, c.holding, primary);
        EXPECT_EQ (placed.getPosition(), c.expected);
        EXPECT_EQ (placed.getWidth(), size.x);
        EXPECT_EQ (placed.getHeight(), size.y);
    }
}
} // namespace
} // namespace solvane::tests
