/*
 * Paints the application icon from back to front: sky gradient, sun, three cloud banks, brand mark
 * and rim. The rounded tile becomes the clip before any painting, so layers may run past its edge
 * without marking the transparent margin.
 */
#include "Icon.h"

#include "appkit/BrandMark.h"

namespace solvane::art
{
juce::Image paintIcon()
{
    juce::Image icon (juce::Image::ARGB, kIconSize, kIconSize, true, juce::SoftwareImageType());
    juce::Graphics g (icon);
    // Half of 1024 minus 824 is 100, so the art runs from 100 to 924 on both axes.
    const float inset = 0.5f * (float) (kIconSize - kIconArt);
    const juce::Rectangle<float> art (inset, inset, (float) kIconArt, (float) kIconArt);
    juce::Path tile;
    tile.addRoundedRectangle (art, 185.0f);

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (tile);

    // Dusk: deep blue overhead, violet, then the octave's orange at the horizon.
    juce::ColourGradient sky (juce::Colour (0xff0f1230), 0, art.getY(), juce::Colour (0xffff8a3d), 0, art.getBottom(), false);
    sky.addColour (0.45, juce::Colour (0xff2c2050));
    sky.addColour (0.72, juce::Colour (0xff7a3658));
    g.setGradientFill (sky);
    g.fillRect (art);

    // The low sun rising behind a bank of cloud: a wide soft glow and a bright disc.
    const juce::Point<float> sun (art.getCentreX(), art.getBottom() - 215.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xa0ffc890), sun, juce::Colour (0x00ff8a3d), sun.translated (380, 0), true));
    g.fillEllipse (juce::Rectangle<float> (760, 760).withCentre (sun));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff4dc), sun, juce::Colour (0xffffb060), sun.translated (80, 0), true));
    g.fillEllipse (juce::Rectangle<float> (160, 160).withCentre (sun));
    for (int i = 0; i < 3; ++i)
    {
        juce::Path bank;
        // The banks start 200, 145 and 90 px above the bottom edge, so each later, darker one
        // covers the lower part of those before it.
        const float y = art.getBottom() - 200.0f + 55.0f * (float) i;
        bank.startNewSubPath (art.getX(), art.getBottom());
        bank.lineTo (art.getX(), y);
        for (int k = 0; k <= 8; ++k)
        {
            const float x = art.getX() + (float) kIconArt * (float) k / 8.0f;
            // Integer arithmetic gives an uneven but repeatable outline, with bumps from 18 to 54
            // px. For k = 2 and i = 1, 85 % 5 is 0, so the bump is 18.
            const float bump = (float) (((k * 37 + i * 11) % 5) + 2) * 9.0f;
            // At k = 0 the curve ends where it began and bulges left of the art, where the clip
            // hides it.
            bank.quadraticTo (x - 0.5f * (float) kIconArt / 8.0f, y - bump, x, y);
        }
        bank.lineTo (art.getRight(), art.getBottom());
        bank.closeSubPath();
        const juce::Colour c = juce::Colour (0xff3a2240).interpolatedWith (juce::Colour (0xff140f22), (float) i / 2.0f);
        g.setColour (c.withAlpha (0.85f + 0.05f * (float) i));
        g.fillPath (bank);
    }

    // The brand's block, white, lit from below by the sun.
    if (const auto* mark = tarnwick::appkit::brand::pelloMarkIn (juce::Colours::white))
    {
        const auto box = juce::Rectangle<float> (430, 441).withCentre ({ art.getCentreX(), art.getCentreY() - 60.0f });
        mark->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
    }
    // A fine rim light on the tile.
    g.setColour (juce::Colour (0x30ffffff));
    // The clip is still active, so only the inner half of the 3 px stroke shows.
    g.strokePath (tile, juce::PathStrokeType (3.0f));
    return icon;
}
} // namespace solvane::art
