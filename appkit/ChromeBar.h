#pragma once
// Lays components out along a bar: end cells packed from the right, start cells from the
// left, and the centre cells as one group with even gaps, centred in what is left.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarnwick::appkit::chrome
{
struct Cell
{
    enum Place : int
    {
        kCentre = 0,
        kEnd = 1,
        kStart = 2
    };

    juce::Component* component = nullptr;
    Place place = kCentre;
    int width = 0;
    int gap = 0;
    bool onlyWhenVisible = false;
    int height = 0; // 0 or less: the bar's height
    int insetX = 0;
    int insetY = 0;

    // Whether the cell takes part: it has a component, visible when that is asked for.
    bool counts() const;
};

struct ChromeBar
{
    std::vector<Cell> cells;
    int minGap = 14, maxGap = 40, margin = 0, endReserve = 8, startReserve = 0;

    // Each cell's bounds in cell order; empty for the cells that do not take part.
    std::vector<juce::Rectangle<int>> bounds (juce::Rectangle<int> area, int height, int centreMin) const;

    // Gives every taking part cell's component its bounds.
    void layout (juce::Rectangle<int> area, int height, int centreMin) const;
};
} // namespace tarnwick::appkit::chrome
