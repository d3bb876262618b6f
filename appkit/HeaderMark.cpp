/*
 * Measures the brand and product names once at a reference height, then fits them beside a square
 * mark for whatever height the component has. The constructor stores the ink extents and font
 * proportions, layout turns them into positions, and both paint and preferredContentWidth go
 * through layout, so drawing and sizing agree. Hover changes only colours and the flag passed to
 * the art, never the placement.
 */
#include "appkit/HeaderMark.h"

#include "appkit/BrandFonts.h"
#include "appkit/BrandMark.h"

#include <cmath>

namespace tarnwick::appkit::chrome
{
namespace
{
constexpr float kRefHeight = 100.0f;
// Space between the two lines, in the same unit as `ascender` and `descender`: a fraction of a
// font height.
constexpr float kGap = 0.3f;

juce::String shown (std::string_view text)
{
    // The size is passed explicitly because a string_view need not end in a null.
    return juce::String::fromUTF8 (text.data(), (int) text.size()).replace ("'", juce::String::charToString ((juce::juce_wchar) 0x2019));
}

// Lays the text with its baseline at y = 0, so ink above the baseline has negative y. `line` keeps
// the glyphs for a caller that also wants to draw them.
juce::Path inkPath (const juce::Font& font, const juce::String& text, juce::GlyphArrangement& line)
{
    line.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    line.createPath (path);
    return path;
}

juce::Colour lit (juce::Colour base, const std::optional<juce::Colour>& hoverColour)
{
    return hoverColour.value_or (base.brighter (0.3f));
}
} // namespace

BrandMark::BrandMark (const ProductCard& card, Art a)
    : openPage ([] (const juce::URL& url)
                { url.launchInDefaultBrowser(); }),
      brandText (shown (card.brand)),
      nameText (shown (card.name)),
      pageText (juce::String::fromUTF8 (card.page.data(), (int) card.page.size())),
      art (std::move (a))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    brandInk = inkOf (brandText);
    nameInk = inkOf (nameText);
    // Sample letters give the font's general reach, so the line spacing doesn't depend on which
    // letters the two names contain.
    const auto tall = inkOf (juce::String::fromUTF8 ("Hbdfhklt\xe2\x80\x99"));
    const auto deep = inkOf ("gjpqy");
    ascender = tall.ascent / kRefHeight;
    descender = deep.descent / kRefHeight;
}

BrandMark::~BrandMark() = default;

juce::Font BrandMark::wordmark (float height)
{
    return brand::wordmarkFont (height);
}

InkExtent BrandMark::inkOf (const juce::String& text)
{
    juce::GlyphArrangement line;
    const auto b = inkPath (wordmark (kRefHeight), text, line).getBounds();
    // The top edge is negated to give a positive ascent. Text whose ink ends above the baseline
    // gets a descent of 0.
    return { b.getWidth(), -b.getY(), juce::jmax (0.0f, b.getBottom()) };
}

void BrandMark::drawLine (juce::Graphics& g, const juce::String& text, float height, float x, float baseline)
{
    juce::GlyphArrangement line;
    const auto ink = inkPath (wordmark (height), text, line).getBounds();
    // Subtracting the ink's left edge cancels the first glyph's side bearing, so both lines align
    // by visible ink. A count of -1 moves all glyphs.
    line.moveRangeOfGlyphs (0, -1, x - ink.getX(), baseline);
    line.draw (g);
}

BrandMark::Placement BrandMark::layout (int height) const
{
    Placement out;
    const float in = inset.value_or (47.0f);
    const float s = (float) juce::jmax (0, height - 11);
    // Stack height in font heights: one ascender, the gap, and a full line at the largest name
    // scale. With 0.7, 0.2 and 1.6 it is 1.44 + 0.3 + 0.7 = 2.44, giving a scale of about 0.41.
    const float e = (ascender + descender) * nameScaleMax + kGap + ascender;
    // Written as a negated conjunction so that a NaN, which fails every comparison, is rejected
    // too. Passing it also keeps `e` above zero for the division.
    if (! (ascender > 0.0f && descender >= 0.0f && nameScaleMax >= 0.9f && std::isfinite (e)))
        return out;

    LockupRequest q;
    q.size = s;
    q.scale = 1.0f / e;
    q.refHeight = kRefHeight;
    q.brandInk = brandInk;
    q.nameInk = nameInk;
    q.ascender = ascender;
    q.descender = descender;
    q.gap = kGap;
    q.nameScaleMax = nameScaleMax;
    out.lockup = lockup (q);
    if (! out.lockup.valid)
        return out;

    out.valid = true;
    out.mark = { in, 5.0f, s, s };
    out.textX = in + s + (artless != 0 ? 10.0f : 18.0f);
    out.textY = 5.0f;
    out.art = { out.textX + juce::jmax (out.lockup.brandWidth, out.lockup.nameWidth) + 18.0f, 5.0f, s, s };
    return out;
}

int BrandMark::preferredContentWidth (int height) const
{
    const float s = (float) juce::jmax (0, height - 11);
    const auto placed = layout (height);
    const float t = placed.valid ? juce::jmax (placed.lockup.brandWidth, placed.lockup.nameWidth) + 2.0f : 0.0f;
    const float w = artless != 0 ? s + 10.0f + t : 2.0f * (s + 18.0f) + t;
    return (int) std::ceil (w);
}

void BrandMark::mouseEnter (const juce::MouseEvent&)
{
    if (! hover)
    {
        hover = true;
        repaint();
    }
}

void BrandMark::mouseExit (const juce::MouseEvent&)
{
    if (hover)
    {
        hover = false;
        repaint();
    }
}

void BrandMark::mouseUp (const juce::MouseEvent& e)
{
    // The release must land inside, so dragging off the mark cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && openPage)
        openPage (juce::URL (pageText));
}

void BrandMark::paint (juce::Graphics& g)
{
    const auto placed = layout (getHeight());
    if (! placed.valid)
        return;
    if (auto* mark = brand::pelloMarkIn (markTint))
        mark->drawWithin (g, placed.mark, juce::RectanglePlacement::centred, 1.0f);
    if (artless == 0 && art)
        art (g, placed.art, hover);

    g.setColour (hover ? lit (brandColour, brandHover) : brandColour);
    drawLine (g, brandText, placed.lockup.brandHeight, placed.textX, placed.textY + placed.lockup.brandBaseline);
    g.setColour (hover ? lit (nameColour, nameHover) : nameColour);
    drawLine (g, nameText, placed.lockup.nameHeight, placed.textX, placed.textY + placed.lockup.nameBaseline);
}
} // namespace tarnwick::appkit::chrome
