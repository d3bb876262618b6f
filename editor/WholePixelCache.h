#pragma once
// A component's picture kept as an image at the physical pixels it is drawn to, for a
// component that changes seldom over one that repaints often (the header over the sky). Unlike
// JUCE's own buffering it keeps the scale exact at zooms that are not whole (the picture is
// drawn back 1 : 1 rather than stretched by whole-pixel sizes), so the face looks as it does
// unbuffered; pixels are the same but for a step of rounding where the component's own
// translucent parts overlap. Painted again whole after any repaint of the component.
#include <juce_gui_basics/juce_gui_basics.h>

namespace solvane::ui
{
class WholePixelCache : public juce::CachedComponentImage
{
public:
    explicit WholePixelCache (juce::Component& c)
        : owner (c)
    {
    }

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override
    {
        valid = false;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override { image = {}; }

private:
    juce::Component& owner;
    juce::Image image;
    float scale = 0.0f;
    bool valid = false;
};
} // namespace solvane::ui
