/*
 * Paints two small vector pictures and builds a link from cleaned query values. Both pictures
 * place their parts through Grid, so positions, sizes and stroke widths scale together from the
 * single size argument. The platform words are picked at compile time, and the link uses the key
 * rather than the display name.
 */
#include "appkit/BrandDrawings.h"

#include "appkit/Brand.h"

namespace tarnwick::appkit::brand
{
namespace
{
// Maps the 40-unit grid (origin top left, centre at 20, 20) onto the picture's square.
struct Grid
{
    // With size 80 the unit is 2, and at (16, 6) lands at (cx - 8, cy - 28).
    float cx, cy, unit;
    juce::Point<float> at (float x, float y) const { return { cx + (x - 20.0f) * unit, cy + (y - 20.0f) * unit }; }
    juce::Rectangle<float> disc (float diameter) const
    {
        return juce::Rectangle<float> (diameter * unit, diameter * unit).withCentre ({ cx, cy });
    }
};

// Lower-cases before filtering, so capitals survive as small letters. Other characters vanish
// without a substitute: a space does not become a dash.
juce::String keep (const juce::String& text, const char* allowed)
{
    return text.toLowerCase().retainCharacters (allowed);
}
} // namespace

void drawOrbit (juce::Graphics& g, float cx, float cy, float size, bool highlighted)
{
    const Grid grid { cx, cy, size / 40.0f };
    g.setColour (juce::Colour (0xff0b0b11));
    g.fillEllipse (grid.disc (40.0f));
    g.setColour (highlighted ? violet.brighter (0.2f) : violet);
    // The stroke is centred on the 37-unit circle, so its outer edge reaches 39 and leaves half a
    // unit of dark rim.
    g.drawEllipse (grid.disc (37.0f), 2.0f * grid.unit);
    g.setColour (lilac);
    g.drawEllipse (grid.disc (24.0f), 1.6f * grid.unit);

    // Each row is three grid points: arm, tip, arm. The middle point lies nearest the centre, so
    // the chevrons point inwards.
    const float chevrons[4][6] = {
        { 16, 6, 20, 10, 24, 6 },
        { 16, 34, 20, 30, 24, 34 },
        { 6, 16, 10, 20, 6, 24 },
        { 34, 16, 30, 20, 34, 24 }
    };
    juce::Path p;
    for (const auto& c : chevrons)
    {
        p.startNewSubPath (grid.at (c[0], c[1]));
        p.lineTo (grid.at (c[2], c[3]));
        p.lineTo (grid.at (c[4], c[5]));
    }
    g.strokePath (p, juce::PathStrokeType (2.0f * grid.unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (orange);
    g.fillEllipse (grid.disc (7.0f));
}

void drawPaw (juce::Graphics& g, float cx, float cy, float size, juce::Colour colour)
{
    const Grid grid { cx, cy, size / 40.0f };
    const struct
    {
        // Size and centre are in grid units and the angle in radians, positive clockwise. The toes
        // come in mirrored pairs: their x values add up to 40 and their angles cancel, so change
        // both of a pair together.
        float w, h, x, y, angle;
    } parts[] = {
        { 19.0f, 14.0f, 20.0f, 26.0f, 0.0f },
        { 6.6f, 9.4f, 9.0f, 15.0f, -0.55f },
        { 6.6f, 9.4f, 31.0f, 15.0f, 0.55f },
        { 6.6f, 9.4f, 15.6f, 9.6f, -0.18f },
        { 6.6f, 9.4f, 24.4f, 9.6f, 0.18f },
    };
    g.setColour (colour);
    for (const auto& part : parts)
    {
        const auto centre = grid.at (part.x, part.y);
        juce::Path e;
        e.addEllipse (juce::Rectangle<float> (part.w * grid.unit, part.h * grid.unit).withCentre (centre));
        // Turns the ellipse about its own centre; without the pivot it would swing around the
        // origin and leave its place.
        e.applyTransform (juce::AffineTransform::rotation (part.angle, centre.x, centre.y));
        g.fillPath (e);
    }
}

juce::String platformKey()
{
#if JUCE_MAC
    return "macos";
#elif JUCE_WINDOWS
    return "windows";
#else
    return "linux";
#endif
}

juce::String platformName()
{
#if JUCE_MAC
    return "macOS";
#elif JUCE_WINDOWS
    return "Windows";
#else
    return "Linux";
#endif
}

juce::URL feedThePelloLink (const juce::String& name, const juce::String& url, const juce::String& format)
{
    juce::String slug;
    // A dash is taken only after another character that is not a dash, which drops leading dashes
    // and shortens runs. "--Big Bad--Synth-" becomes "bigbad-synth-" here.
    for (auto c : keep (name, "abcdefghijklmnopqrstuvwxyz0123456789-"))
        if (c != '-' || (slug.isNotEmpty() && ! slug.endsWithChar ('-')))
            slug << juce::String::charToString (c);
    // Runs are already collapsed, so at most one dash can be left at the end.
    if (slug.endsWithChar ('-'))
        slug = slug.dropLastCharacters (1);

    juce::URL link (url);
    // withParameter returns a new URL and leaves the old one unchanged, so each result has to be
    // assigned back.
    if (slug.isNotEmpty())
        link = link.withParameter ("from", slug);
    link = link.withParameter ("platform", platformKey());
    const auto f = keep (format, "abcdefghijklmnopqrstuvwxyz0123456789");
    if (f.isNotEmpty())
        link = link.withParameter ("format", f);
    return link;
}
} // namespace tarnwick::appkit::brand
