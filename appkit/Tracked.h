#pragma once
// A line of text with extra letter spacing, placed in a box: the chrome's and the face's
// one typographic device. Tracking is a fraction of the font height added per glyph.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::chrome
{
// The text as one line with its baseline at y = 0 from x = 0; glyph i (from 0) moved right
// by i x tracking x the font's height.
juce::GlyphArrangement trackedLine (const juce::Font& font, const juce::String& text, float tracking);

// The shift that places a line whose glyph bounding box is `ink` into r: horizontally at r's
// right, left or centre by the justification's flags (right wins over left), vertically
// always centred: baseline = r's centre + (ascent - descent) / 2.
juce::Point<float> trackedShift (juce::Rectangle<float> ink, juce::Rectangle<float> r,
                                 float ascent, float descent, juce::Justification j);

// Places a laid-out line into r as above and draws it in g's current colour.
void drawLine (juce::Graphics& g, juce::GlyphArrangement line, juce::Rectangle<float> r,
               const juce::Font& font, juce::Justification j);

// Sets the font on g and draws the text tracked by max(0, tracking) into r.
void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                  const juce::Font& font, float tracking, juce::Justification j);
} // namespace tarnwick::appkit::chrome
