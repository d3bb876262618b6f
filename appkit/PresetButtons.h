#pragma once
// The preset cell's buttons: a chevron that steps to the previous or next preset, and a
// flat text button with the preset's name (an optional marker before it), shortened with
// "..." to its width.
#include "appkit/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::appkit::chrome
{
class StepArrow : public juce::Button
{
public:
    StepArrow (const ChromeTheme& theme, bool next);

    ChromeTheme theme;
    bool next;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class FlatItem : public juce::TextButton
{
public:
    explicit FlatItem (const ChromeTheme& theme);

    // The theme's typeface at fontHeight, else the default font.
    juce::Font font() const;
    // The width of s's glyphs (white space included) plus the tracking between them.
    float lettersWidth (const juce::String& s) const;
    // The text, or as much of it as fits in `width` with "..." after it, leaving room for
    // the suffix.
    juce::String fitted (float width) const;
    // The room the suffix takes before the name: its letter width and a gap; 0 without one.
    float suffixRoom() const;

    ChromeTheme theme;
    float fontHeight = 12.0f;
    bool fit = false;
    juce::String suffix;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace tarnwick::appkit::chrome
