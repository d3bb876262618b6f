/*
 * Sizes a grid of input cells from the input count and title width, then redraws it from the feed
 * on a timer. The constructor fixes columns, rows and margin, and cellBounds derives each cell
 * from them for both painting and hit testing, so a click lands on the cell that was drawn.
 * Levels, badges and selection are fetched anew on every paint and not stored. Empty style or feed
 * functions are tolerated by a fallback or by skipping the step.
 */
#include "appkit/InputList.h"

#include "appkit/FontShim.h"

#include <cmath>

namespace tarnwick::appkit
{
namespace
{
constexpr int kMaxInputs = 64;
// The side room is the title's 18 pixel left indent plus the same on the right.
constexpr int kSideRoom = 36, kGridRoom = 20, kBottomRoom = 10;
constexpr int kMeterLeft = 58, kMeterWidth = 86, kBadgeWidth = 18, kBadgeGap = 6;
} // namespace

InputListStyle::InputListStyle()
    : font ([] (float height)
            { return fontshim::defaultFont (height); }),
      drawText ([] (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& f, juce::Justification just)
                {
                    g.setFont (f);
                    // The final false turns off ellipses for text that doesn't fit.
                    g.drawText (text, area, just, false); }),
      textWidth ([] (const juce::String& text, const juce::Font& f)
                 {
                     juce::GlyphArrangement glyphs;
                     glyphs.addLineOfText (f, text, 0.0f, 0.0f);
                     return glyphs.getBoundingBox (0, -1, true).getWidth(); })
{
}

InputList::InputList (juce::String name, int inputs, InputListStyle styleIn, Feed feedIn)
    : deviceName (std::move (name)),
      count (juce::jlimit (1, kMaxInputs, inputs)),
      style (std::move (styleIn)),
      feed (std::move (feedIn))
{
    // Both divisions round up. Ten inputs give (10 + 7) / 8 = 2 columns and (10 + 1) / 2 = 5 rows,
    // so the columns are evened out instead of filled to 8 and 2. The count is at least 1, so
    // neither `columns` nor `rows` can be 0.
    columns = (count + kMaxPerColumn - 1) / kMaxPerColumn;
    rows = (count + columns - 1) / columns;

    const auto font = style.font ? style.font (style.textHeight) : fontshim::defaultFont (style.textHeight);
    const float titleWidth = style.textWidth ? style.textWidth (deviceName.toUpperCase(), font) : 0.0f;
    // The wider of title and grid wins. Two columns need 2 * 156 + 20 = 332 pixels, and a long
    // device name widens the list while `margin` keeps the grid centred.
    const int width = juce::jmax (juce::roundToInt (titleWidth) + kSideRoom, columns * kCellWidth + kGridRoom);
    setSize (width, rows * kCellHeight + kTitleHeight + kBottomRoom);
    margin = (width - columns * kCellWidth) / 2;

    startTimerHz (30);
}

juce::Rectangle<int> InputList::cellBounds (int input) const
{
    // With 5 rows, input 7 falls in column 1, row 2.
    const int column = input / rows, row = input % rows;
    return { margin + column * kCellWidth, kTitleHeight + row * kCellHeight, kCellWidth, kCellHeight };
}

float InputList::meterFraction (float level, float floorDb)
{
    // Zero, negative and NaN levels take the -200 branch, keeping them away from log10. With a -60
    // floor, a level of 0.1 is -20 dB and fills 40 / 60, about 0.67.
    const float db = level > 0.0f ? 20.0f * std::log10 (level) : -200.0f;
    const float fraction = (db - floorDb) / (0.0f - floorDb);
    return fraction > 0.0f ? juce::jmin (fraction, 1.0f) : 0.0f; // NaN gives 0
}

void InputList::paint (juce::Graphics& g)
{
    g.fillAll (style.background);
    // Fetched once per paint and handed to every cell.
    const auto font = style.font ? style.font (style.textHeight) : fontshim::defaultFont (style.textHeight);

    const auto text = [&] (const juce::String& s, juce::Rectangle<float> area, juce::Justification just)
    {
        if (style.drawText)
            style.drawText (g, s, area, font, just);
    };

    g.setColour (style.title);
    text (deviceName.toUpperCase(),
          { 18.0f, 0.0f, (float) juce::jmax (getWidth() - kSideRoom, 0), (float) juce::jmin (getHeight(), kTitleHeight) },
          juce::Justification::centredLeft);

    for (int i = 0; i < count; ++i)
        paintCell (g, i, font);
}

void InputList::paintCell (juce::Graphics& g, int input, const juce::Font& font)
{
    const auto cell = cellBounds (input).toFloat();
    const float x = cell.getX(), y = cell.getY();
    const auto text = [&] (const juce::String& s, juce::Rectangle<float> area, juce::Justification just)
    {
        if (style.drawText)
            style.drawText (g, s, area, font, just);
    };

    // Without an isOn function no input counts as chosen.
    const bool on = feed.isOn && feed.isOn (input);
    if (on)
    {
        const juce::Rectangle<float> box (x + 2.0f, y + 2.0f, 152.0f, 24.0f);
        g.setColour (style.selectedFill);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (style.accent);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }
    const auto ink = on ? style.accent : style.label;

    g.setColour (ink);
    text ("IN " + juce::String (input + 1), { x + 10.0f, y, 44.0f, (float) kCellHeight }, juce::Justification::centredLeft);

    // A badge is carved out of the meter's right end: 18 pixels for the badge and 6 for the gap
    // leave 62 of the 86. Cells with and without a badge therefore end at the same x.
    float meterX = x + (float) kMeterLeft, meterW = (float) kMeterWidth;
    const auto badge = feed.badge ? feed.badge (input) : juce::String();
    if (badge.isNotEmpty())
    {
        const float badgeW = (float) juce::jmin (kMeterWidth, kBadgeWidth);
        g.setColour (ink);
        text (badge, { meterX + meterW - badgeW, y, badgeW, (float) kCellHeight }, juce::Justification::centredRight);
        meterW -= badgeW + (float) juce::jmin (kBadgeGap, kMeterWidth - (int) badgeW);
    }

    const float level = feed.level ? feed.level (input) : 0.0f;
    // 11 pixels above and below the 6 pixel track centre it in the 28 pixel cell.
    const juce::Rectangle<float> track (meterX, y + 11.0f, meterW, 6.0f);
    g.setColour (style.track);
    g.fillRoundedRectangle (track, 3.0f);

    const float fraction = meterFraction (level, style.floorDb);
    if (fraction > 0.0f)
    {
        const float db = 20.0f * std::log10 (level);
        // Uses the uncapped level: 0.75 is about -2.5 dB and hot by default, 0.5 is about -6 dB
        // and not.
        g.setColour (db >= style.hotDb ? style.meterHot : style.meter);
        // The 6 pixel minimum is twice the corner radius, so a very quiet signal still shows as a
        // round dot.
        g.fillRoundedRectangle (track.withWidth (juce::jmax (fraction * meterW, 6.0f)), 3.0f);
    }
}

void InputList::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    for (int i = 0; i < count; ++i)
    {
        if (! cellBounds (i).contains (at))
            continue;

        // The callback may delete this list, so the pointer is taken before the call and tested
        // before repaint.
        juce::Component::SafePointer<InputList> self (this);
        // Calls a copy, because deleting the list would destroy feed.onClick while it is still
        // running.
        if (auto click = feed.onClick)
            click (i, e.mods);
        if (self != nullptr)
            repaint();
        // Cells don't overlap, so the first hit is the only one. Clicks on the title, the margins
        // or an unfilled grid place match nothing.
        return;
    }
}
} // namespace tarnwick::appkit
