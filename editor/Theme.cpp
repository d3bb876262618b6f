/*
 * Gives captions their letter-spaced wordmark font, as glyphs for the caller to place or drawn
 * straight into a rectangle, and gives pitch intervals their colours.
 */
#include "editor/Theme.h"

#include "appkit/BrandFonts.h"
#include "appkit/Tracked.h"

namespace solvane::theme
{
juce::GlyphArrangement capsLine (const juce::String& text, float height, float tracking)
{
    // Spacing grows with the height: at height 10 and tracking 0.2, glyph 3 moves 6 units right.
    return tarnwick::appkit::chrome::trackedLine (tarnwick::appkit::brand::wordmarkFont (height), text, tracking);
}

void drawCaps (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
               float height, float tracking, juce::Justification j)
{
    tarnwick::appkit::chrome::drawTracked (g, text, r, tarnwick::appkit::brand::wordmarkFont (height), tracking, j);
}

juce::Colour intervalInk (int semitones)
{
    // The sign counts: -12 has its own colour, while -7 falls through to transparent black.
    switch (semitones)
    {
        case 5: return juce::Colour (0xff2e6bffu);
        case 7: return juce::Colour (0xffff2bd6u);
        case 12: return juce::Colour (0xffff8a3du);
        case 19: return juce::Colour (0xff00e5ffu);
        case 24: return juce::Colour (0xffc6ff1fu);
        case -12: return juce::Colour (0xff19ff7au);
        default: return juce::Colours::transparentBlack;
    }
}
} // namespace solvane::theme
