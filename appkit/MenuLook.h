#pragma once
// The look of the product's popup menus: JUCE's V4 look in the chrome's colours, with menu
// items and section headers in the chrome's typeface and letter spacing.
#include "appkit/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::appkit::chrome
{
struct MenuColours
{
    juce::Colour background, text, headerText, highlightedBackground, highlightedText;
};

// Where a section header's name is fitted: 12 in from the left, 4 short of the right, the
// upper 80 % of the row (the name sits on its bottom).
juce::Rectangle<int> sectionHeaderBox (juce::Rectangle<int> area);

class MenuLook : public juce::LookAndFeel_V4
{
public:
    MenuLook (const ChromeTheme& theme, const MenuColours& colours);
    ~MenuLook() override;

    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& name) override;
    juce::Font getPopupMenuFont() override;

    // The typeface at that height with the theme's letter spacing; JUCE's default font at
    // that height without a typeface.
    juce::Font fontAt (float height) const;

    juce::ReferenceCountedObjectPtr<juce::Typeface> face;
    float tracking = 0.0f;
};
} // namespace tarnwick::appkit::chrome
