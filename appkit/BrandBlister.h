#pragma once
// The brand blister: a tab that hangs below the header's bar at the left and carries the
// brand mark, and the hairline that runs along the bar's lower edge and around the tab.
#include "appkit/ChromeMetrics.h"
#include "appkit/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarnwick::appkit::chrome
{
// What a blister shows: a component that knows the width its content needs at a height.
class BlisterMark : public juce::Component
{
public:
    virtual int preferredContentWidth (int height) const = 0;

    std::optional<float> inset; // written by the blister
};

class BrandBlister : public juce::Component, private juce::ComponentListener
{
public:
    BrandBlister (const ChromeMetrics& metrics, const ChromeTheme& theme);
    ~BrandBlister() override;

    // Shows a mark filling the blister, inset 47 (wide) or 5; null shows none.
    void setMark (BlisterMark* mark);
    BlisterMark* shownMark() const { return mark; }

    // The tab's lower edge from (x, top) to (x + width, top): a straight or S-curved left
    // side, along `bottom`, and an S-curve up on the right; appended to p with lines.
    static void appendBottomLine (juce::Path& p, float x, float width, float top, float bottom, bool wide);

    // The blister's filled outline in its own coordinates.
    static juce::Path outline (float width, float height, float barHeight, bool wide);

    void paint (juce::Graphics& g) override;
    void resized() override;

    ChromeMetrics metrics;
    ChromeTheme theme;

private:
    void componentBeingDeleted (juce::Component& c) override;

    BlisterMark* mark = nullptr;
};

// The one-pixel line along the bar's lower edge and around the blister. It covers the whole
// header, takes no clicks and follows the blister's moves.
class ChromeUnderline : public juce::Component, private juce::ComponentListener
{
public:
    ChromeUnderline (BrandBlister& blister, const ChromeMetrics& metrics, const ChromeTheme& theme);
    ~ChromeUnderline() override;

    // The line's path for a header of `width` with the blister at `blister`.
    static juce::Path linePath (juce::Rectangle<float> blister, float width, float barHeight, bool wide);

    void paint (juce::Graphics& g) override;

    ChromeMetrics metrics;
    ChromeTheme theme;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentBeingDeleted (juce::Component& c) override;

    BrandBlister* blister;
};
} // namespace tarnwick::appkit::chrome
