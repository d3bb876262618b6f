/*
 * Works out bar positions in three passes: end cells from the right, start cells from the left,
 * then the centre group in the space between. bounds only computes rectangles and leaves the
 * components alone; layout applies them. Both ask Cell::counts, so skipped cells take no space.
 */
#include "appkit/ChromeBar.h"

namespace tarnwick::appkit::chrome
{
bool Cell::counts() const
{
    return component != nullptr && (! onlyWhenVisible || component->isVisible());
}

std::vector<juce::Rectangle<int>> ChromeBar::bounds (juce::Rectangle<int> area, int height, int centreMin) const
{
    std::vector<juce::Rectangle<int>> out (cells.size());
    auto place = [&] (size_t i, int x)
    {
        const auto& c = cells[i];
        const int h = c.height > 0 ? c.height : height;
        // Insets shrink the component inside its slot, not the slot: width 30 with insetX 3 gives
        // a 24-wide component that still uses 30 of the bar.
        out[i] = { x + c.insetX, area.getY() + c.insetY, juce::jmax (0, c.width - 2 * c.insetX),
                   juce::jmax (0, h - 2 * c.insetY) };
    };

    int right = area.getRight();
    bool anyEnd = false;
    // Walks backwards, so the last end cell is the rightmost. Each gap falls on the cell's left
    // side.
    for (size_t i = cells.size(); i-- > 0;)
        if (cells[i].place == Cell::kEnd && cells[i].counts())
        {
            right -= cells[i].width;
            place (i, right);
            right -= cells[i].gap;
            anyEnd = true;
        }

    int left = area.getX();
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].place == Cell::kStart && cells[i].counts())
        {
            left += cells[i].gap;
            place (i, left);
            left += cells[i].width;
        }

    int n = 0, total = 0;
    for (const auto& c : cells)
        if (c.place == Cell::kCentre && c.counts())
        {
            ++n;
            total += c.width;
        }
    if (n == 0)
        return out;

    const int gaps = juce::jmax (1, n - 1);
    const int span = right - left;
    int gap = 0;
    if (n > 1)
    {
        // Three cells of 50 with the default gaps may span 178 to 230. A span of 200 gives 200,
        // the end reserve of 8 cuts it to 192, and the gap is 42 / 2 = 21.
        int group = juce::jlimit (total + gaps * minGap, total + gaps * maxGap, span - 2 * margin);
        group = juce::jmin (group, span - startReserve - endReserve);
        gap = juce::jmax (0, (group - total) / gaps);
    }
    const int groupWidth = total + gap * (n - 1);
    int x = left + (span - groupWidth) / 2;
    x = juce::jmax (x, left + startReserve);
    x = juce::jmax (x, centreMin);
    // This limit comes last and so beats centreMin and the start reserve: in a tight bar the group
    // moves left rather than over the end cells.
    if (anyEnd)
        x = juce::jmin (x, right - endReserve - groupWidth);

    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].place == Cell::kCentre && cells[i].counts())
        {
            place (i, x);
            x += cells[i].width + gap;
        }
    return out;
}

void ChromeBar::layout (juce::Rectangle<int> area, int height, int centreMin) const
{
    const auto placed = bounds (area, height, centreMin);
    // Cells that do not count keep their component's old bounds.
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].counts())
            cells[i].component->setBounds (placed[i]);
}
} // namespace tarnwick::appkit::chrome
