/*
 * Checks where a ChromeBar puts its cells: start cells from the left, end cells packed against the
 * right, and centre cells as one group in the space between. The table compares the rectangles
 * from bounds(), which come in the order of the cells, with an empty one for a skipped cell. A
 * last test checks that layout() applies them to the components.
 */
#include "appkit/ChromeBar.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit::chrome;

namespace
{
using R = juce::Rectangle<int>;

struct Case
{
    const char* what;
    R area;
    std::vector<Cell> cells;
    int centreMin;
    std::vector<R> expected;
};
} // namespace

TEST (ChromeBar, PlacesEndStartAndCentreCells)
{
    juce::Component blister, compare, preset, a, b, hidden;
    hidden.setVisible (false);
    // JUCE components start out invisible, and invisible ones get no place in the bar.
    for (auto* c : { &blister, &compare, &preset, &a, &b })
        c->setVisible (true);

    // The tab has its own height of 50, more than the bar's 30; the 0 in the same place below
    // means the bar's height.
    const Cell tab { &blister, Cell::kStart, 183, 0, false, 50, 0, 0 };
    const Cell cmp { &compare, Cell::kCentre, 160, 0, false, 0, 0, 0 };
    const Cell pre { &preset, Cell::kCentre, 100, 0, false, 0, 0, 0 };
    auto endCell = [] (juce::Component* c, int w)
    { return Cell { c, Cell::kEnd, w, 6, true, 0, 2, 4 }; };

    // In the first case 183 to 1352 is free and the group needs 160 + 40 + 100 = 300, so it starts
    // at 767.5 - 150, cut to 617. Two end cells take 30 + 6 each, which moves the right limit to
    // 1280 and the start to 581. In the narrow case the group ends at 366, clear of the end cell,
    // although it then starts left of centreMin. With centreMin 700, centring would give 532, so
    // 700 wins.
    const Case cases[] = {
        { "room: the gap is the largest, the group centred in what the blister leaves",
          { 0, 0, 1352, 30 },
          { tab, cmp, pre },
          183,
          { { 0, 0, 183, 50 }, { 617, 0, 160, 30 }, { 817, 0, 100, 30 } } },
        { "end cells packed from the right with their gaps and insets",
          { 0, 0, 1352, 30 },
          { tab, cmp, pre, endCell (&a, 30), endCell (&b, 30) },
          183,
          { { 0, 0, 183, 50 }, { 581, 0, 160, 30 }, { 781, 0, 100, 30 }, { 1288, 4, 26, 22 }, { 1324, 4, 26, 22 } } },
        { "a hidden end cell is skipped and the others close up",
          { 0, 0, 1352, 30 },
          { tab, cmp, pre, endCell (&hidden, 30), endCell (&b, 30) },
          183,
          { { 0, 0, 183, 50 }, { 599, 0, 160, 30 }, { 799, 0, 100, 30 }, {}, { 1324, 4, 26, 22 } } },
        { "no room: no gap, and the group keeps clear of the end cells",
          { 0, 0, 500, 30 },
          { tab, cmp, pre, endCell (&a, 120) },
          183,
          { { 0, 0, 183, 50 }, { 106, 0, 160, 30 }, { 266, 0, 100, 30 }, { 382, 4, 116, 22 } } },
        { "a start cell's gap comes before it; centreMin holds the group right",
          { 0, 0, 1000, 30 },
          { tab, { &a, Cell::kStart, 40, 2, true, 0, 0, 0 }, cmp },
          700,
          { { 0, 0, 183, 50 }, { 185, 0, 40, 30 }, { 700, 0, 160, 30 } } },
        { "an area that starts left of the bar moves everything with it",
          { -50, 0, 1000, 30 },
          { tab, cmp, pre },
          133,
          { { -50, 0, 183, 50 }, { 391, 0, 160, 30 }, { 591, 0, 100, 30 } } },
    };
    for (const auto& c : cases)
    {
        ChromeBar bar;
        bar.cells = c.cells;
        EXPECT_EQ (bar.bounds (c.area, 30, c.centreMin), c.expected) << c.what;
    }
}

TEST (ChromeBar, LayoutMovesOnlyTheCellsThatTakePart)
{
    juce::Component shown, hidden;
    hidden.setVisible (false);
    hidden.setBounds (1, 2, 3, 4);
    ChromeBar bar;
    bar.cells = { { &shown, Cell::kCentre, 50, 0, false, 0, 0, 0 }, { &hidden, Cell::kEnd, 30, 6, true, 0, 0, 0 }, { nullptr, Cell::kEnd, 30, 6, false, 0, 0, 0 } };
    bar.layout ({ 0, 0, 200, 30 }, 30, 0);
    // (200 - 50) / 2 = 75: neither the hidden cell nor the one without a component takes any
    // width. Had one counted with its 30 + 6, the cell would sit further left.
    EXPECT_EQ (shown.getBounds(), R (75, 0, 50, 30));
    EXPECT_EQ (hidden.getBounds(), R (1, 2, 3, 4));
}
} // namespace solvane::tests
