#pragma once
// The header's preset control: arrows to the previous and next preset, then a flat button
// with the current preset's name (a click asks for the preset menu) and, after it, a dot
// when the preset was changed since it was loaded.
#include "appkit/PresetButtons.h"
#include "appkit/PresetOrder.h"

namespace tarnwick::appkit::chrome
{
struct PresetSlotActions
{
    std::function<void (juce::Component&)> open;                            // the preset menu at this component
    std::function<void (const tarnwick::appkit::presetmenu::Step&)> choose; // load this preset
};

// The changed-preset dot: a 4-pixel disc whose box starts at x and half the 12-pixel default
// font's ascent (plus 1) above y, in accent2.
void paintEditedDot (juce::Graphics& g, float x, float y, const ChromeTheme& theme);

class PresetSlotCell : public juce::Component
{
public:
    explicit PresetSlotCell (const ChromeTheme& theme);
    ~PresetSlotCell() override;

    void setActions (PresetSlotActions a);

    // Shows the presets; true when preferredWidth changed (the owner lays out again).
    bool setPresets (const presetmenu::Input& in);

    // The width the header allots to the name; re-lays the inner parts when it changed.
    void setSlotWidth (int width);

    // The width a name (with the suffix before it, when given) needs on the name button.
    int lettersCell (const juce::String& name, const juce::String& suffix) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ChromeTheme theme;
    StepArrow previous, next;
    FlatItem name;
    PresetSlotActions actions;
    presetmenu::Input input;
    bool measured = false;
    int preferredWidth = 0; // the widest of the default and factory names
    int nameWidth = 0;      // the current name's
    int slotWidth = 48;     // the width the header last allotted
    int prevX = 0, nextX = 0, nameX = 0, nameW = 0, dotX = 0;

private:
    void layoutInner();
};
} // namespace tarnwick::appkit::chrome
