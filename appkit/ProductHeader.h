#pragma once
// The maker's header bar across the top of a product's face: a brand blister hanging below
// the bar at the left, the compare and preset cells centred, and up to four of the product's
// own components at the right (one more may lead at the left). It also owns the look of the
// product's popup menus.
#include "appkit/BrandBlister.h"
#include "appkit/ChromeBar.h"
#include "appkit/CompareCell.h"
#include "appkit/HeaderMark.h"
#include "appkit/MenuLook.h"
#include "appkit/PresetSlotCell.h"

#include <array>

namespace tarnwick::appkit::chrome
{
class ProductHeader : public juce::Component, private juce::ComponentListener
{
public:
    ProductHeader (const ProductCard& card, BrandMark::Art art, const ChromeTheme& theme, const ChromeMetrics& metrics,
                   int registers);
    ~ProductHeader() override;

    // Index 0 is the leading slot, 1 to 4 the trailing slots from left to right. The header
    // does not own the component; null empties the slot. Lays the header out again.
    void setSlot (int index, juce::Component* component, int width);

    void setPresetActions (PresetSlotActions a);

    // A theme without a typeface gets the brand's wordmark typeface and a tracking of 0.06.
    static ChromeTheme withFamilyFace (ChromeTheme t);

    // The layout for a header of width `width`: the cells in order blister, leading slot,
    // compare cell, preset cell, trailing slots; the bar's area; and the preset name's width.
    struct Plan
    {
        ChromeBar bar;
        juce::Rectangle<int> area;
        int centreMin = 0;
        int presetWidth = 0;
    };
    Plan plan (int width) const;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    struct MarkColours
    {
        juce::Colour brand, name, brandHover, nameHover, tint;
    };

    struct Slot
    {
        juce::Component* component = nullptr;
        int width = 0;
    };

    static constexpr int kSlots = 5;

    const ChromeTheme theme; // after the typeface rule
    const ChromeMetrics metrics;
    BrandMark brandMark;
    BrandBlister blister;
    CompareCell compareCell;
    PresetSlotCell presetCell;
    ChromeUnderline underline;
    MenuLook menuLook;
    MarkColours markColours;
    std::array<Slot, kSlots> slots;

private:
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component& c) override;
    static bool showing (const Slot& s) { return s.component != nullptr && s.component->isVisible(); }

    int presetSlotWidth = -1; // the width last given to the preset cell
};
} // namespace tarnwick::appkit::chrome
