/*
 * Themes JUCE popup menus, with the typeface deciding how far: with one, items and section headers
 * take their font from fontAt; without one, both overrides hand over to the V4 look and only the
 * colours set in the constructor remain.
 */
#include "appkit/MenuLook.h"

#include "appkit/FontShim.h"

namespace tarnwick::appkit::chrome
{
juce::Rectangle<int> sectionHeaderBox (juce::Rectangle<int> area)
{
    // A 200 by 22 row at the origin gives 12, 0, 184, 17: the cast drops the fraction of 17.6.
    return { area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f) };
}

MenuLook::MenuLook (const ChromeTheme& theme, const MenuColours& colours)
    : face (theme.face),
      tracking (theme.tracking)
{
    setColour (juce::PopupMenu::backgroundColourId, colours.background);
    setColour (juce::PopupMenu::textColourId, colours.text);
    setColour (juce::PopupMenu::headerTextColourId, colours.headerText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours.highlightedBackground);
    setColour (juce::PopupMenu::highlightedTextColourId, colours.highlightedText);
}

MenuLook::~MenuLook() = default;

juce::Font MenuLook::fontAt (float height) const
{
    if (face == nullptr)
        return fontshim::defaultFont (height);
    return fontshim::withKerning (fontshim::fromTypeface (face, height), tracking);
}

juce::Font MenuLook::getPopupMenuFont()
{
    // Falls back to V4's own menu font, not to fontAt, which would force the default font to a
    // height of 14.
    if (face == nullptr)
        return juce::LookAndFeel_V4::getPopupMenuFont();
    return fontAt (14.0f);
}

void MenuLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           const juce::String& name)
{
    if (face == nullptr)
    {
        juce::LookAndFeel_V4::drawPopupMenuSectionHeader (g, area, name);
        return;
    }
    g.setFont (fontAt (12.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // One line at most: a long name is squeezed and then shortened to fit the box.
    g.drawFittedText (name, sectionHeaderBox (area), juce::Justification::bottomLeft, 1);
}
} // namespace tarnwick::appkit::chrome
