// The input list's grid, meters, badges and clicks, painted into images.
#include <gtest/gtest.h>

#include "appkit/InputList.h"
#include "support/Painting.h"

namespace solvane::tests
{
using tarnwick::appkit::InputList;
using tarnwick::appkit::InputListStyle;

namespace
{
// A style whose texts have a fixed width per character, so sizes do not depend on fonts.
InputListStyle fixedStyle()
{
    InputListStyle style;
    style.textWidth = [] (const juce::String& s, const juce::Font&)
    { return 10.0f * (float) s.length(); };
    return style;
}

juce::Colour at (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) x, (int) y);
}

void press (InputList& list, juce::Point<float> p, juce::ModifierKeys mods)
{
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0, 0, 0, 0, &list, &list, juce::Time(), p, juce::Time(), 1, false);
    list.mouseDown (e);
}
} // namespace

TEST (InputList, GridRunsDownColumnsOfUpToEight)
{
    struct Case
    {
        int count;
        const char* name;
        int inputs, columns, rows, width, height;
    };
    const Case cases[] = {
        { 2, "Card", 2, 1, 2, 176, 104 },
        { 8, "Card", 8, 1, 8, 176, 272 },
        { 9, "Card", 9, 2, 5, 332, 188 },
        { 16, "Card", 16, 2, 8, 332, 272 },
        { 64, "Card", 64, 8, 8, 1268, 272 },
        { 70, "Card", 64, 8, 8, 1268, 272 }, // cut to 64
        { 0, "Card", 1, 1, 1, 176, 76 },
        { -5, "Card", 1, 1, 1, 176, 76 },
        // A long name widens the list: 20 characters of 10 pixels plus 36.
        { 2, "A very long card nam", 2, 1, 2, 236, 104 },
    };
    for (const auto& c : cases)
    {
        InputList list (c.name, c.count, fixedStyle(), {});
        SCOPED_TRACE (c.count);
        EXPECT_EQ (list.inputCount(), c.inputs);
        EXPECT_EQ (list.columnCount(), c.columns);
        EXPECT_EQ (list.rowCount(), c.rows);
        EXPECT_EQ (list.getWidth(), c.width);
        EXPECT_EQ (list.getHeight(), c.height);
    }

    // Cells are centred in a wider list; input i is in column i / rows, row i % rows.
    InputList wide ("A very long card nam", 2, fixedStyle(), {});
    EXPECT_EQ (wide.cellBounds (0), juce::Rectangle<int> (40, 38, 156, 28));
    EXPECT_EQ (wide.cellBounds (1), juce::Rectangle<int> (40, 66, 156, 28));
    InputList nine ("Card", 9, fixedStyle(), {});
    EXPECT_EQ (nine.cellBounds (4), juce::Rectangle<int> (10, 38 + 4 * 28, 156, 28));
    EXPECT_EQ (nine.cellBounds (5), juce::Rectangle<int> (166, 38, 156, 28));
}

TEST (InputList, MeterFractionFromLevel)
{
    struct Case
    {
        float level, fraction;
    };
    const Case cases[] = {
        { 0.0f, 0.0f },
        { -1.0f, 0.0f },
        { 0.001f, 0.0f }, // -60 dB is the left end
        { 0.01f, 1.0f / 3.0f },
        { 1.0f, 1.0f },
        { 4.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (InputList::meterFraction (c.level, -60.0f), c.fraction, 1e-5f) << c.level;
}

TEST (InputList, PaintsChosenCellsBadgesAndMeters)
{
    InputListStyle style = fixedStyle();
    style.drawText = [] (juce::Graphics&, const juce::String&, juce::Rectangle<float>, const juce::Font&, juce::Justification) {};
    juce::StringArray drawn;
    auto counting = style;
    counting.drawText = [&] (juce::Graphics&, const juce::String& s, juce::Rectangle<float>, const juce::Font&, juce::Justification)
    { drawn.add (s); };

    InputList::Feed feed;
    feed.isOn = [] (int i)
    { return i == 1; };
    feed.badge = [] (int i)
    { return i == 1 ? juce::String ("LR") : juce::String(); };
    // Input 1: hot (-1 dB); 2: quiet (-58 dB, still a minimum bar); 3: silent; 0: -20 dB.
    feed.level = [] (int i)
    { return i == 0 ? 0.1f : i == 1 ? 0.89f
                         : i == 2   ? 0.0013f
                                    : 0.0f; };

    InputList list ("Card", 4, counting, feed);
    const auto image = paintOf (list);

    EXPECT_EQ (drawn, juce::StringArray ({ "CARD", "IN 1", "IN 2", "LR", "IN 3", "IN 4" }));

    const auto cell = [&] (int i)
    { return list.cellBounds (i).toFloat(); };
    const float meterY = 14.0f;

    // Chosen cell: filled with selectedFill, outlined in accent (the outline is half a
    // pixel each side of the box's edge, so its pixels are accent blended by half).
    EXPECT_EQ (at (image, cell (1).getX() + 30, cell (1).getY() + 4), style.selectedFill);
    const auto outline = at (image, cell (1).getX() + 80, cell (1).getY() + 2);
    EXPECT_GT (outline.getRed(), 0x70);
    EXPECT_GT (outline.getRed(), outline.getGreen() + 0x20);
    EXPECT_EQ (at (image, cell (0).getX() + 30, cell (0).getY() + 4), style.background);

    // Input 1 at -20 dB: two thirds of the 86-pixel meter, in the meter colour.
    EXPECT_EQ (at (image, cell (0).getX() + 58 + 50, cell (0).getY() + meterY), style.meter);
    EXPECT_EQ (at (image, cell (0).getX() + 58 + 62, cell (0).getY() + meterY), style.track);
    // Input 2 is hot and its meter is 62 wide beside the badge.
    EXPECT_EQ (at (image, cell (1).getX() + 58 + 55, cell (1).getY() + meterY), style.meterHot);
    EXPECT_NE (at (image, cell (1).getX() + 58 + 64, cell (1).getY() + meterY), style.meterHot);
    // A quiet input shows the 6-pixel minimum bar; a silent one the track only.
    EXPECT_EQ (at (image, cell (2).getX() + 58 + 4, cell (2).getY() + meterY), style.meter);
    EXPECT_EQ (at (image, cell (2).getX() + 58 + 9, cell (2).getY() + meterY), style.track);
    EXPECT_EQ (at (image, cell (3).getX() + 58 + 4, cell (3).getY() + meterY), style.track);

    // Without a feed: no cell is chosen and every meter is empty.
    InputList blank ("Card", 4, style, {});
    const auto empty = paintOf (blank);
    EXPECT_EQ (at (empty, cell (1).getX() + 30, cell (1).getY() + 4), style.background);
    EXPECT_EQ (at (empty, cell (0).getX() + 58 + 4, cell (0).getY() + meterY), style.track);
}

TEST (InputList, ClicksReportTheCellUnderTheMouse)
{
    std::vector<std::pair<int, bool>> clicks;
    InputList::Feed feed;
    feed.onClick = [&] (int i, const juce::ModifierKeys& m)
    { clicks.emplace_back (i, m.isShiftDown()); };
    InputList list ("Card", 9, fixedStyle(), feed);

    const auto c5 = list.cellBounds (5).toFloat();
    press (list, c5.getCentre(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    press (list, c5.getTopLeft(), {});                       // left and top edges are inside
    press (list, { c5.getX() + 10.0f, c5.getBottom() }, {}); // the bottom edge is the next cell's
    press (list, { c5.getRight(), c5.getY() + 5.0f }, {});   // right of the last column: none
    press (list, { 3.0f, 3.0f }, {});                        // the title: no input
    const std::vector<std::pair<int, bool>> expected { { 5, true }, { 5, false }, { 6, false } };
    EXPECT_EQ (clicks, expected);

    // A click whose action deletes the list leaves nothing behind to repaint.
    InputList* doomed = nullptr;
    InputList::Feed killer;
    killer.onClick = [&] (int, const juce::ModifierKeys&)
    { delete doomed, doomed = nullptr; };
    doomed = new InputList ("Card", 2, fixedStyle(), killer);
    press (*doomed, doomed->cellBounds (1).getCentre().toFloat(), {});
    EXPECT_EQ (doomed, nullptr);
}
} // namespace solvane::tests
