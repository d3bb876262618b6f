#pragma once
// The gallery's sheets of the maker's chrome: the header and each of its cells and buttons.
#include "tools/gallery/SavePng.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace solvane::gallery
{
// Children placed on a plain ground, painted as a whole at a scale.
struct Sheet : juce::Component
{
    explicit Sheet (juce::Colour g)
        : ground (g)
    {
    }
    void paint (juce::Graphics& g) override { g.fillAll (ground); }

    void place (juce::Component& c, int x, int y, int w, int h)
    {
        addAndMakeVisible (c);
        c.setBounds (x, y, w, h);
    }

    juce::Colour ground;
};

// Writes the chrome's sheets into dir; false when one could not be written.
bool chromeSheets (const juce::File& dir);

using solvane::tools::save;
} // namespace solvane::gallery
