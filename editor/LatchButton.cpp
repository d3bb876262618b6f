/*
 * Toggles a boolean parameter inside one begin and end gesture and draws the state as a lamp under
 * a caption. toggle() writes the parameter, reads it back and repaints only if the shown state
 * changed. paint() takes its positions from the local bounds and its colours from on and hover.
 */
#include "editor/LatchButton.h"

#include "editor/Theme.h"

namespace solvane::ui
{
LatchButton::LatchButton (params::Handle h, juce::String caption)
    : handle (std::move (h)),
      label (std::move (caption))
{
}

LatchButton::~LatchButton() = default; // the Handle closes any gesture still open

void LatchButton::toggle()
{
    auto* p = handle.param;
    if (p == nullptr)
        return;
    handle.begin();
    p->setValueNotifyingHost (p->convertTo0to1 (on ? 0.0f : 1.0f));
    handle.end();
    // The parameter has the last word: the lamp follows the value read back, not the one
    // requested.
    const bool now = p->convertFrom0to1 (p->getValue()) >= 0.5f;
    if (now != on)
    {
        on = now;
        repaint();
    }
}

void LatchButton::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> inner (b.getX() + 2.0f, b.getY() + 2.0f, juce::jmax (0.0f, b.getWidth() - 4.0f),
                                        juce::jmax (0.0f, b.getHeight() - 4.0f));
    // The 22 pixels are 20 for the caption and 2 below the lamp. Bounds of 80 by 100 give an inner
    // area of 76 by 96 and a lamp 74 across.
    const float d = juce::jmax (0.0f, juce::jmin (inner.getHeight() - 22.0f, inner.getWidth()));
    const juce::Rectangle<float> lamp (inner.getCentreX() - d / 2.0f, inner.getY() + 20.0f, d, d);
    const float cx = lamp.getCentreX(), cy = lamp.getCentreY();

    if (on)
    {
        g.setGradientFill (juce::ColourGradient (theme::violet.withAlpha (0.45f), cx, cy,
                                                 theme::violet.withAlpha (0.0f), cx + 0.75f * d, cy, true));
        // The diameter is twice the gradient's 0.75 d radius, so the glow has faded out at its
        // edge.
        g.fillEllipse (juce::Rectangle<float> (1.5f * d, 1.5f * d).withCentre ({ cx, cy }));
    }

    const auto body = lamp.reduced (0.12f * d);
    g.setColour (on ? (hover ? theme::lilac : theme::violet) : theme::panelHi);
    g.fillEllipse (body);
    g.setColour (on ? theme::lilac : (hover ? theme::lilac.withAlpha (0.6f) : theme::lineHi));
    g.drawEllipse (body, 1.5f);

    const float arm = 0.2f * d;
    juce::Path star;
    // Three strokes 60 degrees apart; 0.866 and 0.5 are the cosine and sine of 30 degrees, which
    // keeps the arms equally long.
    star.startNewSubPath (cx, cy - arm);
    star.lineTo (cx, cy + arm);
    star.startNewSubPath (cx + 0.866f * arm, cy - 0.5f * arm);
    star.lineTo (cx - 0.866f * arm, cy + 0.5f * arm);
    star.startNewSubPath (cx + 0.866f * arm, cy + 0.5f * arm);
    star.lineTo (cx - 0.866f * arm, cy - 0.5f * arm);
    g.setColour (on || hover ? theme::text : theme::textDim);
    g.strokePath (star, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (on ? theme::lilac : (hover ? theme::text : theme::textDim));
    theme::drawCaps (g, label, b.withHeight (juce::jmin (b.getHeight(), 20.0f)), 12.0f, 0.12f,
                     juce::Justification::centred);
}
} // namespace solvane::ui
