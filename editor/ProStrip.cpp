/*
 * Lays out and paints a centred group of caption, lamp and arrow between two hairlines. paint()
 * measures the caption first, because its width fixes every horizontal position in
 * proStripLayout(), and then draws from that layout. The on flag affects the lamp, open turns the
 * arrow, and hover recolours the hairlines and the arrow.
 */
#include "editor/ProStrip.h"

#include "editor/Theme.h"

#include <cmath>

namespace solvane::ui
{
namespace
{
const juce::String kCaption ("PRO MODE");
constexpr float kCaptionHeight = 12.0f;
constexpr float kCaptionTracking = 0.16f;
const juce::Colour kLamp (0xffff8a3du);
} // namespace

ProStripLayout proStripLayout (int width, int height, int word)
{
    ProStripLayout l;
    // The 33 pixels after the caption hold the lamp, centred 11 in, and the arrow, whose 9 pixel
    // base ends at the group's right edge.
    l.group = word + 33;
    // A strip 400 wide with a 67 pixel caption gives a group of 100 at 150, and hairlines from 0
    // to 136 and from 264 to 400.
    l.left = width / 2 - l.group / 2;
    l.midY = (float) height / 2.0f;
    const float lineY = l.midY - 0.5f;
    const int leftWidth = l.left - 14;
    const int rightStart = l.left + l.group + 14;
    if (leftWidth > 0)
        l.leftLine = { 0.0f, lineY, (float) leftWidth, 1.0f };
    if (width - rightStart > 0)
        l.rightLine = { (float) rightStart, lineY, (float) (width - rightStart), 1.0f };
    l.lampX = (float) (l.left + word + 11);
    l.arrowX = (float) (l.left + l.group) - 4.5f;
    return l;
}

int ProStrip::wordWidth()
{
    const auto line = theme::capsLine (kCaption, kCaptionHeight, kCaptionTracking);
    // Rounding up keeps the caption's box at least as wide as its measured glyphs.
    return (int) std::ceil (line.getBoundingBox (0, -1, true).getWidth());
}

ProStrip::ProStrip() = default;
ProStrip::~ProStrip() = default;

void ProStrip::paint (juce::Graphics& g)
{
    const int word = wordWidth();
    const auto l = proStripLayout (getWidth(), getHeight(), word);
    const float midY = l.midY;

    g.setColour (hover ? theme::lineHi : theme::line);
    if (! l.leftLine.isEmpty())
        g.fillRect (l.leftLine);
    if (! l.rightLine.isEmpty())
        g.fillRect (l.rightLine);

    g.setColour (theme::violet);
    theme::drawCaps (g, kCaption, { (float) l.left, 0.0f, (float) word, (float) getHeight() }, kCaptionHeight,
                     kCaptionTracking, juce::Justification::left);

    const float lx = l.lampX;
    if (on)
    {
        g.setGradientFill (juce::ColourGradient (kLamp.withAlpha (0.7f), lx, midY, kLamp.withAlpha (0.0f),
                                                 lx + 11.2f, midY, true));
        g.fillEllipse (juce::Rectangle<float> (22.4f, 22.4f).withCentre ({ lx, midY }));
        // The gradient's centre sits up and left of the lamp's, which puts a highlight there.
        g.setGradientFill (juce::ColourGradient (kLamp.brighter (0.9f), lx - 1.05f, midY - 1.05f, kLamp,
                                                 lx + 3.5f, midY + 3.5f, true));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ lx, midY }));
    }
    else
    {
        const auto lamp = juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ lx, midY });
        g.setColour (juce::Colour (0xff4a4a56u));
        g.fillEllipse (lamp);
        g.setColour (juce::Colour (0xff6c6c78u));
        g.drawEllipse (lamp, 0.8f);
    }

    const float ax = l.arrowX;
    // Since y grows downwards, the open arrow has its apex at the smaller y.
    const float base = open ? midY + 2.6f : midY - 2.6f;
    const float apex = open ? midY - 3.1f : midY + 3.1f;
    juce::Path arrow;
    arrow.addTriangle (ax - 4.5f, base, ax + 4.5f, base, ax, apex);
    g.setColour (hover ? theme::text : theme::textDim);
    g.fillPath (arrow);
}
} // namespace solvane::ui
