/*
 * Draws the two kinds of preset button from a theme each holds by value: stroked chevrons and
 * tracked text, without child components. Text widths go through lettersWidth, so shortening a
 * name and centring a group both measure with the font and tracking handed to the drawing.
 * Shortening happens while painting and leaves the button's own text as it was.
 */
#include "appkit/PresetButtons.h"

#include "appkit/FontShim.h"
#include "appkit/Tracked.h"

namespace tarnwick::appkit::chrome
{
StepArrow::StepArrow (const ChromeTheme& t, bool isNext)
    : juce::Button (isNext ? "Next preset" : "Previous preset"),
      theme (t),
      next (isNext)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void StepArrow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto c = getLocalBounds().toFloat().getCentre();
    // Mirrors the chevron about the centre: with 1 the tip lies 2.6 to the right of it, with -1
    // 2.6 to the left.
    const float s = next ? 1.0f : -1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (c.x - 2.6f * s, c.y - 4.5f);
    chevron.lineTo (c.x + 2.6f * s, c.y);
    chevron.lineTo (c.x - 2.6f * s, c.y + 4.5f);
    g.setColour (down ? theme.accent : (highlighted ? theme.text : theme.textDim));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

FlatItem::FlatItem (const ChromeTheme& t)
    : theme (t)
{
    setWantsKeyboardFocus (false);
}

juce::Font FlatItem::font() const
{
    return theme.face != nullptr ? fontshim::fromTypeface (theme.face, fontHeight) : fontshim::defaultFont (fontHeight);
}

float FlatItem::lettersWidth (const juce::String& s) const
{
    juce::GlyphArrangement line;
    const auto f = font();
    line.addLineOfText (f, s, 0.0f, 0.0f);
    // Tracking is a fraction of the font height and falls between glyphs only: 5 glyphs at height
    // 12 with 0.06 add 4 * 12 * 0.06 = 2.88.
    const int glyphs = line.getNumGlyphs();
    float w = line.getBoundingBox (0, -1, true).getWidth();
    if (glyphs >= 2)
        w += (float) (glyphs - 1) * f.getHeight() * theme.tracking;
    return w;
}

float FlatItem::suffixRoom() const
{
    return suffix.isNotEmpty() ? lettersWidth (suffix) + 0.45f * fontHeight : 0.0f;
}

juce::String FlatItem::fitted (float width) const
{
    const float room = width - suffixRoom();
    auto text = getButtonText();
    if (lettersWidth (text) <= room)
        return text;
    // Drops one character at a time, and any blanks left at the end, so no space stands before the
    // dots. If not even the dots fit, the text runs empty and "..." is returned alone, wider than
    // the room.
    while (text.isNotEmpty())
    {
        text = text.dropLastCharacters (1).trimEnd();
        if (lettersWidth (text + "...") <= room)
            break;
    }
    return text + "...";
}

void FlatItem::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto colour = (highlighted ? theme.text : theme.textDim).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f);
    const auto text = fit ? fitted ((float) getWidth()) : getButtonText();
    const auto bounds = getLocalBounds().toFloat();
    const auto f = font();
    if (suffix.isEmpty())
    {
        g.setColour (colour);
        drawTracked (g, text, bounds, f, theme.tracking, juce::Justification::centred);
        return;
    }

    // Suffix and name as one group, centred.
    const float suffixBox = lettersWidth (suffix) + 1.0f;
    // The same gap as in suffixRoom and PresetSlotCell::lettersCell; the three must change
    // together, or names are cut at the wrong width.
    const float gap = 0.45f * fontHeight;
    const float textBox = lettersWidth (text) + 1.0f;
    float x = bounds.getCentreX() - (suffixBox + gap + textBox) / 2.0f;
    g.setColour (colour.withMultipliedAlpha (0.5f));
    drawTracked (g, suffix, bounds.withX (x).withWidth (suffixBox), f, theme.tracking, juce::Justification::left);
    x += suffixBox + gap;
    g.setColour (colour);
    drawTracked (g, text, bounds.withX (x).withWidth (textBox), f, theme.tracking, juce::Justification::left);
}
} // namespace tarnwick::appkit::chrome
