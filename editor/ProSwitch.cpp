/*
 * Paints the pill in layers from its local bounds: a halo when on, then the body, outline, dot and
 * word. The on flag picks the accent colour, the dot's side and the text; hover alters only the
 * halo and the edge colour.
 */
#include "editor/ProSwitch.h"

#include "editor/Theme.h"

namespace solvane::ui
{
ProSwitch::ProSwitch() = default;
ProSwitch::~ProSwitch() = default;

void ProSwitch::paint (juce::Graphics& g)
{
    const auto accent = on ? juce::Colour (0xffff8a3du) : theme::violet;
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 1.5f, b.getY() + 1.5f, juce::jmax (0.0f, b.getWidth() - 3.0f),
                                    juce::jmax (0.0f, b.getHeight() - 3.0f));
    // Half the height gives fully round ends, and is also the dot centre's distance from its end.
    const float k = r.getHeight() / 2.0f;

    if (on)
    {
        g.setColour (accent.withAlpha (hover ? 0.22f : 0.14f));
        g.fillRoundedRectangle (r.expanded (1.5f), k + 1.5f);
    }

    g.setColour (accent.withAlpha (on ? 0.3f : 0.16f));
    g.fillRoundedRectangle (r, k);
    // Fully transparent when on, so this layer mutes only the off state.
    g.setColour (theme::panel.withAlpha (on ? 0.0f : 0.35f));
    g.fillRoundedRectangle (r, k);

    const auto edge = hover ? accent.brighter (0.25f) : accent;
    g.setColour (edge);
    g.drawRoundedRectangle (r, k, 1.4f);

    const float dot = juce::jmax (0.0f, r.getHeight() - 6.0f);
    const float dotX = on ? r.getRight() - k : r.getX() + k;
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre ({ dotX, r.getCentreY() }));

    // The word's box leaves out the dot's end. In a pill 25 high, r is 22 high and the dot spans 3
    // to 19, so cutting 20 clears it.
    const float side = r.getHeight() - 2.0f;
    if (on)
    {
        g.setColour (theme::text);
        theme::drawCaps (g, "ON", r.withWidth (juce::jmax (0.0f, r.getWidth() - side)), 11.0f, 0.12f,
                         juce::Justification::centred);
    }
    else
    {
        g.setColour (accent.brighter (0.35f));
        theme::drawCaps (g, "OFF", r.withLeft (r.getX() + side), 11.0f, 0.12f, juce::Justification::centred);
    }
}
} // namespace solvane::ui
