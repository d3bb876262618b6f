#pragma once
// The gallery's sheets of the maker's chrome: the header and each of its cells and buttons.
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

// Writes a component, painted at a scale, as a PNG; reports the file on standard output.
bool save (const juce::Component& c, float scale, const juce::File& file);
} // namespace solvane::gallery
