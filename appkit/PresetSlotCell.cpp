/*
 * Ties the arrows and the name button to the owner's actions and keeps their layout. setPresets
 * takes in a new state, measures the names and reports whether the preferred width moved;
 * setSlotWidth brings back the width granted, and layoutInner places the parts from both. Clicks
 * only call out: the name shown changes when setPresets is called again.
 */
#include "appkit/PresetSlotCell.h"

#include "appkit/FontShim.h"

namespace tarnwick::appkit::chrome
{
void paintEditedDot (juce::Graphics& g, float x, float y, const ChromeTheme& theme)
{
    const float ascent = fontshim::defaultFont (12.0f).getAscent();
    g.setColour (theme.accent2.withAlpha (0.95f));
    g.fillEllipse (x, y - ascent / 2.0f - 1.0f, 4.0f, 4.0f);
}

PresetSlotCell::PresetSlotCell (const ChromeTheme& t)
    : theme (t),
      previous (t, false),
      next (t, true),
      name (t)
{
    name.fit = true;
    name.onClick = [this]
    {
        if (actions.open)
            actions.open (name);
    };
    // The neighbour is worked out at the time of the click, from the input last given to
    // setPresets.
    previous.onClick = [this]
    {
        if (actions.choose)
            actions.choose (presetmenu::neighbour (input, -1));
    };
    next.onClick = [this]
    {
        if (actions.choose)
            actions.choose (presetmenu::neighbour (input, +1));
    };
    addAndMakeVisible (previous);
    addAndMakeVisible (next);
    addAndMakeVisible (name);
}

PresetSlotCell::~PresetSlotCell() = default;

void PresetSlotCell::setActions (PresetSlotActions a)
{
    actions = std::move (a);
}

int PresetSlotCell::lettersCell (const juce::String& text, const juce::String& suffix) const
{
    float w = name.lettersWidth (text);
    if (suffix.isNotEmpty())
        w += name.lettersWidth (suffix) + 0.45f * name.fontHeight;
    // The four spare pixels cover the rounding and the extra pixel FlatItem::paintButton adds to
    // each of its two boxes: 51.3 becomes 51, then 55.
    const int rounded = juce::roundToInt (w);
    return rounded < 1 ? 4 : rounded + 4;
}

bool PresetSlotCell::setPresets (const presetmenu::Input& in)
{
    // Must be compared before input is overwritten. It spares measuring every factory name when
    // only the current preset changed. User names do not count towards the preferred width, so a
    // long one may be shortened.
    const bool listChanged = ! measured || in.factory != input.factory || in.suffix != input.suffix
                             || in.defaultName != input.defaultName;
    input = in;

    const auto suffix = (in.kind == 2 || in.kind == 3) ? juce::String::fromUTF8 (in.suffix.c_str()) : juce::String();
    name.suffix = suffix;
    name.setButtonText (juce::String::fromUTF8 (in.currentName.c_str()));
    nameWidth = lettersCell (name.getButtonText(), suffix);

    const int before = preferredWidth;
    if (listChanged)
    {
        const auto factorySuffix = juce::String::fromUTF8 (in.suffix.c_str());
        int widest = lettersCell (juce::String::fromUTF8 (in.defaultName.c_str()), {});
        for (const auto& entry : in.factory)
            widest = juce::jmax (widest, lettersCell (juce::String::fromUTF8 (entry.second.c_str()), factorySuffix));
        preferredWidth = widest;
        measured = true;
    }

    layoutInner();
    repaint();
    return preferredWidth != before;
}

void PresetSlotCell::setSlotWidth (int width)
{
    if (width == slotWidth)
        return;
    slotWidth = width;
    // Needed here as well, since a cell whose bounds stay the same gets no resized call.
    layoutInner();
    repaint();
}

void PresetSlotCell::layoutInner()
{
    const int h = getHeight();
    prevX = 0;
    nextX = 18;
    nameX = 40;
    nameW = juce::jmin (juce::jmax (0, slotWidth), juce::jmax (0, nameWidth));
    // One pixel after the name, 41 being nameX + 1: a name needing 70 in a slot of 48 gets 48, and
    // its dot starts at 89.
    dotX = nameW + 41;
    previous.setBounds (prevX, 0, 18, h);
    next.setBounds (nextX, 0, 18, h);
    name.setBounds (nameX, 4, nameW, h < 9 ? 0 : h - 8);
}

void PresetSlotCell::resized()
{
    layoutInner();
}

void PresetSlotCell::paint (juce::Graphics& g)
{
    if (input.modified && name.isVisible())
        paintEditedDot (g, (float) dotX, name.getBounds().toFloat().getCentreY(), theme);
}
} // namespace tarnwick::appkit::chrome
