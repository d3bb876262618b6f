#pragma once
// The one place that knows how this JUCE version builds fonts. JUCE 7 constructs a Font
// from a typeface and sets its height and extra letter spacing on it; later versions go
// through FontOptions. Everything else asks these functions.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::fontshim
{
inline juce::Font fromTypeface (const juce::Typeface::Ptr& face, float height)
{
    return juce::Font (face).withHeight (height);
}

// Extra space after every glyph as a fraction of the font height.
inline juce::Font withKerning (const juce::Font& font, float factor)
{
    return font.withExtraKerningFactor (factor);
}

inline juce::Font sansSerif (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height,
                       bold ? juce::Font::bold : juce::Font::plain);
}

inline juce::Font defaultFont (float height)
{
    return juce::Font (height);
}
} // namespace tarnwick::appkit::fontshim
