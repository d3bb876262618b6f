/*
 * Lays out one line of text with extra letter spacing, moves it into a box and draws it.
 * drawTracked passes the glyphs built by trackedLine to drawLine, which measures them and shifts
 * the whole run by what trackedShift returns. Nothing is kept between calls.
 */
#include "appkit/Tracked.h"

namespace tarnwick::appkit::chrome
{
juce::GlyphArrangement trackedLine (const juce::Font& font, const juce::String& text, float tracking)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);
    const float step = tracking * font.getHeight();
    // The first glyph stays put. With tracking 0.1 and a height of 20, glyphs 1, 2 and 3 move by
    // 2, 4 and 6.
    for (int i = 1; i < line.getNumGlyphs(); ++i)
        line.getGlyph (i).moveBy ((float) i * step, 0.0f);
    return line;
}

juce::Point<float> trackedShift (juce::Rectangle<float> ink, juce::Rectangle<float> r,
                                 float ascent, float descent, juce::Justification j)
{
    float left;
    if (j.testFlags (juce::Justification::right))
        left = r.getRight() - ink.getWidth();
    else if (j.testFlags (juce::Justification::left))
        left = r.getX();
    else
        left = r.getCentreX() - ink.getWidth() / 2.0f;

    // y grows downwards: centre 10, ascent 8 and descent 2 give baseline 13, so the text spans 5
    // to 15.
    const float baseline = r.getCentreY() + (ascent - descent) / 2.0f;
    // Subtracting the ink's own x makes the box, not the origin, land on left: ink starting at 1
    // with left at 10 needs a shift of 9.
    return { left - ink.getX(), baseline };
}

void drawLine (juce::Graphics& g, juce::GlyphArrangement line, juce::Rectangle<float> r,
               const juce::Font& font, juce::Justification j)
{
    if (line.getNumGlyphs() == 0)
        return;
    const auto shift = trackedShift (line.getBoundingBox (0, -1, true), r, font.getAscent(),
                                     font.getDescent(), j);
    line.moveRangeOfGlyphs (0, -1, shift.x, shift.y);
    line.draw (g);
}

void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                  const juce::Font& font, float tracking, juce::Justification j)
{
    if (text.isEmpty())
        return;
    g.setFont (font);
    drawLine (g, trackedLine (font, text, juce::jmax (0.0f, tracking)), r, font, j);
}
} // namespace tarnwick::appkit::chrome
