/*
 * Shows the running version as a short, right-aligned label, with a dot in front while a newer
 * release is known. The constructor prepares a short and a long text, and paint picks one by
 * measured width. A timer compares the checker's answer with updateShown and, on a change,
 * refreshes the tooltip, the parent's layout and the drawing. A click is passed on through
 * onClick.
 */
#include "appkit/VersionStamp.h"

#include "appkit/FontShim.h"
#include "appkit/Tracked.h"
#include "update/VersionRules.h"

namespace tarnwick::appkit
{
namespace
{
constexpr float kHeight = 11.0f;
// Width kept free for the dot: it starts 9 pixels before the text and is 6 wide, which leaves a
// gap of 3 and 4 pixels to spare.
constexpr int kDotRoom = 13;
} // namespace

// "1.2.3" gives "v1.2.3", "v1.2.3-5-gabc" gives "v1.2.3+" and an empty version gives "v0.0.0+".
juce::String VersionStamp::shortTextFor (const juce::String& version)
{
    const auto t = version.trim();
    auto core = (t.startsWithChar ('v') || t.startsWithChar ('V')) ? t.substring (1) : t;
    core = core.upToFirstOccurrenceOf ("-", false, false);
    const auto bare = (t.startsWithChar ('v') || t.startsWithChar ('V')) ? t.substring (1) : t;
    // Tested on the whole version, not on the core, so that a suffix cut off above still shows as
    // a plus. The emptiness test must come before bare[0].
    const bool plain = bare.isNotEmpty() && juce::CharacterFunctions::isDigit (bare[0]) && update::isTriple (bare.toStdString());
    return "v" + (core.isEmpty() ? juce::String ("0.0.0") : core) + (plain ? "" : "+");
}

juce::String VersionStamp::tooltipFor (bool updateKnown)
{
    return updateKnown ? "A newer release is available. Click for version and updates" : "Version, build stamp and updates";
}

VersionStamp::VersionStamp (UpdateChecker& c, juce::String format)
    : checker (c)
{
    shortText = shortTextFor (checker.config.version);
    longText = shortText + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + format;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Taken before the timer starts, so that the first tick reports only a real change.
    updateShown = checker.updateAvailable();
    setTooltip (tooltipFor (updateShown));
    startTimerHz (2);
}

VersionStamp::~VersionStamp() { stopTimer(); }

juce::Font VersionStamp::font() const
{
    return face != nullptr ? fontshim::fromTypeface (face, kHeight) : fontshim::sansSerif (kHeight, false);
}

float VersionStamp::textWidth (const juce::String& text) const
{
    juce::GlyphArrangement run;
    run.addLineOfText (font(), text, 0.0f, 0.0f);
    const int glyphs = run.getNumGlyphs();
    // n glyphs have n - 1 gaps: six glyphs at tracking 0.1 add 5 x 0.1 x 11 = 5.5 pixels, the
    // distance trackedLine moves the last one.
    const float extra = glyphs > 1 ? (float) (glyphs - 1) * tracking * kHeight : 0.0f;
    return run.getBoundingBox (0, -1, true).getWidth() + extra;
}

// paint reads isMouseOver for the colour, so entering and leaving only need a repaint.
void VersionStamp::mouseEnter (const juce::MouseEvent&) { repaint(); }
void VersionStamp::mouseExit (const juce::MouseEvent&) { repaint(); }

void VersionStamp::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && getLocalBounds().contains (e.getPosition()))
        onClick();
}

void VersionStamp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float room = bounds.getWidth() - (updateShown ? (float) kDotRoom : 0.0f);
    // The short text is the fallback and is used even if it does not fit either.
    const auto& text = textWidth (longText) <= room ? longText : shortText;
    auto area = bounds;
    if (updateShown)
    {
        const float w = (float) juce::roundToInt (textWidth (text));
        // In a width of 100, a text 60 wide starts at 40 and the dot covers 31 to 37. A text wider
        // than the label is held at the left edge.
        const float left = juce::jlimit (bounds.getX(), bounds.getRight(), bounds.getRight() - w);
        const float middle = (float) (getHeight() / 2);
        g.setColour (dotColour);
        g.fillEllipse (left - 9.0f, middle - 3.0f, 6.0f, 6.0f);
        area = area.withLeft (left);
    }
    g.setColour (isMouseOver() ? hoverColour : textColour);
    chrome::drawTracked (g, text, area, font(), tracking, juce::Justification::right);
}

void VersionStamp::timerCallback()
{
    const bool known = checker.updateAvailable();
    if (known == updateShown)
        return;
    // Set before the parent's resized runs, so that a layout which reads it sees the new state.
    updateShown = known;
    setTooltip (tooltipFor (known));
    if (auto* p = getParentComponent())
        p->resized();
    repaint();
}
} // namespace tarnwick::appkit
