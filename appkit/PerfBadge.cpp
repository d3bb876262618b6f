/*
 * Paints a latency and load figure that opens a panel of details when clicked. A release inside
 * the badge runs onClick if that is set and otherwise showPopup, which hands a new Panel to
 * launchCallOut. The panel keeps a link to the badge and reads its current figures at each paint,
 * falling back to zeros when the link gives no badge.
 */
#include "appkit/PerfBadge.h"

#include "appkit/FontShim.h"
#include "appkit/Tracked.h"

namespace tarnwick::appkit
{
juce::CallOutBox& launchCallOut (juce::Component& target, std::unique_ptr<juce::Component> content)
{
    // A component without a parent is its own top level. Only a nested target gets the box as a
    // child of its top-level component, with the area in that component's coordinates; otherwise
    // the box goes on the desktop and needs screen coordinates.
    if (auto* top = target.getTopLevelComponent(); top != nullptr && top != &target)
        return juce::CallOutBox::launchAsynchronously (std::move (content), top->getLocalArea (&target, target.getLocalBounds()), top);
    return juce::CallOutBox::launchAsynchronously (std::move (content), target.getScreenBounds(), nullptr);
}

PerfBadge::PerfBadge (Config c)
    : config (std::move (c))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (config.tooltip);
}

juce::Font PerfBadge::font() const
{
    return face != nullptr ? fontshim::fromTypeface (face, 11.0f) : fontshim::sansSerif (11.0f, true);
}

juce::String PerfBadge::text() const
{
    return juce::String (latencySamples) + " smp  " + juce::String (load, 1) + "%";
}

juce::Colour PerfBadge::ink() const
{
    // The bounds belong to the higher colour: 50 itself is already warm and 80 already hot.
    if (load < 50.0f)
        return idleColour;
    return load < 80.0f ? warmColour : hotColour; // not a number: hot
}

void PerfBadge::mouseUp (const juce::MouseEvent& e)
{
    // Dragging off the badge before the release cancels the click.
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    if (onClick)
        onClick();
    else
        showPopup();
}

void PerfBadge::paint (juce::Graphics& g)
{
    g.setColour (ink());
    if (face != nullptr)
        chrome::drawTracked (g, text(), getLocalBounds().toFloat(), font(), tracking, juce::Justification::right);
    else
    {
        g.setFont (font());
        g.drawText (text(), getLocalBounds(), juce::Justification::centredRight, false);
    }
}

void PerfBadge::showPopup()
{
    auto& box = launchCallOut (*this, std::make_unique<Panel> (*this));
    // The box is no child of the badge, so it would not inherit the badge's look without this.
    box.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
PerfBadge::Panel::Panel (PerfBadge& b)
    : badge (&b),
      config (b.config)
{
    // Three stages give 158: 24 for the margins, 66 for title, latency line, gaps and total, 60
    // for the stage bars and 8 to spare.
    setSize (236, 98 + 20 * (int) config.stages.size());
    startTimerHz (20);
}

void PerfBadge::Panel::drawBar (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& label, float percent, juce::Colour fill, bool bold) const
{
    g.setFont (fontshim::sansSerif (11.0f, bold));
    g.setColour (config.colour);
    // Label and figure come off the ends first, leaving 208 - 60 - 44 = 104 pixels, of which the
    // track takes 96.
    auto r = row;
    g.drawText (label, r.removeFromLeft (juce::jmin (r.getWidth(), 60)), juce::Justification::centredLeft, false);
    g.drawText (juce::String (percent, 1) + "%", r.removeFromRight (juce::jmin (r.getWidth(), 44)), juce::Justification::centredRight, false);
    const auto track = juce::Rectangle<float> ((float) r.getX() + 4.0f, (float) r.getCentreY() - 3.0f, (float) juce::jmax (1, r.getWidth() - 8), 6.0f);
    g.setColour (juce::Colour (0x33ffffffu));
    g.fillRoundedRectangle (track, 3.0f);
    // A load of 130 fills the whole track while the text still says 130.0%.
    const float f = percent > 0.0f ? juce::jmin (1.0f, percent / 100.0f) : 0.0f; // NaN gives no fill
    if (f > 0.0f)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * f), 3.0f);
    }
}

void PerfBadge::Panel::paint (juce::Graphics& g)
{
    int samples = 0;
    float ms = 0.0f, total = 0.0f;
    std::vector<float> loads;
    if (auto* b = dynamic_cast<PerfBadge*> (badge.get()))
    {
        samples = b->latencySamples;
        ms = b->latencyMs;
        total = b->load;
        loads = b->stageLoads;
    }

    auto area = getLocalBounds().reduced (14, 12);
    const auto take = [&area] (int h)
    { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    g.setColour (config.colour);
    g.setFont (fontshim::sansSerif (13.0f, true));
    g.drawText (config.title, take (18), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff9a9aa4u));
    g.setFont (fontshim::sansSerif (11.0f, false));
    const auto dot = juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    g.drawText ("Latency " + juce::String (samples) + " smp" + dot + juce::String (ms, 2) + " ms" + (samples > 0 ? "  (PDC)" : "  (zero)"),
                take (16), juce::Justification::centredLeft, false);
    take (6);
    // Rows follow the configured stages, so a shorter list of loads shows zero for the rest and
    // surplus loads are not drawn.
    for (std::size_t i = 0; i < config.stages.size(); ++i)
        drawBar (g, take (20), config.stages[i].label, i < loads.size() ? loads[i] : 0.0f, config.stages[i].colour, false);
    take (4);
    drawBar (g, take (22), "Total", total, juce::Colour (0xffd0d0d8u), true);
}
} // namespace tarnwick::appkit
