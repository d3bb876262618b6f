/*
 * Arranges the header: plan turns the width, the slots and the preset cell's preferred width into
 * a list of cells, and resized hands that list to ChromeBar. A changed slot, a slot component
 * shown or hidden, and a deleted one all end in resized, so the plan is rebuilt instead of
 * patched. The slot components belong to others; the header holds plain pointers and listens to
 * the components to learn when they go.
 */
#include "appkit/ProductHeader.h"

#include "appkit/Brand.h"
#include "appkit/BrandFonts.h"

#include <cmath>

namespace tarnwick::appkit::chrome
{
namespace
{
// The compare cell's 56, the preset cell's 48, the minimum gap and the end reserve.
constexpr int kFixedCentre = 126;

MenuColours menuColoursOf (const ChromeTheme& t)
{
    return { t.background.brighter (0.25f), t.text, t.textDim, t.accent.withAlpha (0.35f), juce::Colours::white };
}
} // namespace

ChromeTheme ProductHeader::withFamilyFace (ChromeTheme t)
{
    if (t.face == nullptr)
    {
        t.face = brand::wordmarkTypeface();
        t.tracking = 0.06f;
    }
    return t;
}

// The parts are built from the member theme, not from t, so they share the typeface rule; this
// needs theme and metrics to stay declared before them.
ProductHeader::ProductHeader (const ProductCard& card, BrandMark::Art art, const ChromeTheme& t, const ChromeMetrics& m,
                              int registers)
    : theme (withFamilyFace (t)),
      metrics (m),
      brandMark (card, std::move (art)),
      blister (metrics, theme),
      compareCell (registers, theme),
      presetCell (theme),
      underline (blister, metrics, theme),
      menuLook (theme, menuColoursOf (theme)),
      markColours { kMakerInk, juce::Colours::white, kMakerInk, brand::orange, juce::Colours::white }
{
    // The blister is given a pointer to brandMark, which is declared before it and so is destroyed
    // after it.
    blister.setMark (&brandMark);
    brandMark.brandColour = markColours.brand;
    brandMark.nameColour = markColours.name;
    brandMark.markTint = markColours.tint;
    brandMark.brandHover = markColours.brandHover;
    brandMark.nameHover = markColours.nameHover;
    brandMark.artless = 1;

    addAndMakeVisible (blister);
    addAndMakeVisible (compareCell);
    addAndMakeVisible (presetCell);
    addAndMakeVisible (underline);
}

ProductHeader::~ProductHeader()
{
    // The components may outlive the header, so it leaves their listener lists here. Deleted ones
    // are already null, through componentBeingDeleted.
    for (auto& s : slots)
        if (s.component != nullptr)
            s.component->removeComponentListener (this);
}

void ProductHeader::setSlot (int index, juce::Component* component, int width)
{
    if (index < 0 || index >= kSlots)
        return;
    auto& slot = slots[(size_t) index];
    if (slot.component != component)
    {
        if (slot.component != nullptr)
        {
            // A component may sit in two slots; it stays a listened child while one holds it.
            auto* old = slot.component;
            // Cleared before the search, which would otherwise find this very slot and never
            // release the component.
            slot.component = nullptr;
            if (std::none_of (slots.begin(), slots.end(), [old] (const Slot& s)
                              { return s.component == old; }))
            {
                old->removeComponentListener (this);
                removeChildComponent (old);
            }
        }
        slot.component = component;
        if (component != nullptr)
        {
            addAndMakeVisible (component);
            component->addComponentListener (this);
        }
        // A newly added child lands on top, so the underline is raised above it again.
        underline.toFront (false);
    }
    slot.width = width;
    resized();
}

void ProductHeader::setPresetActions (PresetSlotActions a)
{
    presetCell.setActions (std::move (a));
}

ProductHeader::Plan ProductHeader::plan (int width) const
{
    Plan p;
    const int registers = compareCell.registers;
    const auto* mark = blister.shownMark();
    const float base = metrics.wide ? 84.0f : 42.0f;
    const float blisterW = mark != nullptr ? base + 10.0f + (float) mark->preferredContentWidth ((int) metrics.blisterHeight) : base;
    const int b = (int) std::ceil (blisterW);

    const auto& leading = slots[0];
    // Becomes what the blister and the visible slot components leave over. Hidden components take
    // no room, though their cells are still listed below.
    int room = width - 8;
    for (int i = 1; i < kSlots; ++i)
        if (showing (slots[(size_t) i]))
            room -= slots[(size_t) i].width + 6;
    room -= b;
    const bool leads = showing (leading);
    if (leads)
        room -= leading.width + 2 + 14;

    // The name gets its preferred width if that fits, but at least 48. With width 600, a blister
    // of 200, 2 registers and no slots, room is 392 and 392 - 52 - 126 = 214 remains, so a
    // preferred 120 is granted. At width 400 only 14 remains and 48 is used.
    p.presetWidth = juce::jmax (48, juce::jmin (presetCell.preferredWidth, room - 26 * registers - kFixedCentre));

    auto& cells = p.bar.cells;
    cells.push_back ({ const_cast<BrandBlister*> (&blister), Cell::kStart, b, 0, false, (int) metrics.blisterHeight, 0, 0 });
    if (leading.component != nullptr)
        cells.push_back ({ leading.component, Cell::kStart, leading.width, 2, true, 0, 0, 0 });
    cells.push_back ({ const_cast<CompareCell*> (&compareCell), Cell::kCentre, CompareCell::widthFor (registers), 0, false, 0, 0, 0 });
    // The 48 on top are the 40 before the name, for the arrows, and 8 after it, where the dot is
    // drawn.
    cells.push_back ({ const_cast<PresetSlotCell*> (&presetCell), Cell::kCentre, p.presetWidth + 48, 0, false, 0, 0, 0 });
    for (int i = 1; i < kSlots; ++i)
        if (slots[(size_t) i].component != nullptr)
            cells.push_back ({ slots[(size_t) i].component, Cell::kEnd, slots[(size_t) i].width, 6, true, 0, 2, 4 });

    // Negative only when the minimum of 48 exceeds what remains. In the case of width 400 it is
    // 192 - 52 - 48 - 126 = -34: the area starts at -34 and is 426 wide, so its right end stays at
    // 392, and centreMin drops from 200 to 166.
    const int overflow = juce::jmin (0, room - 26 * registers - p.presetWidth - kFixedCentre);
    p.area = { overflow, 0, width - 8 - overflow, (int) metrics.barHeight };
    p.bar.minGap = 14;
    p.bar.maxGap = 40;
    p.bar.margin = 0;
    p.bar.endReserve = 8;
    p.bar.startReserve = leads ? 14 : 0;
    p.centreMin = b + overflow;
    return p;
}

void ProductHeader::resized()
{
    const auto p = plan (getWidth());
    // presetSlotWidth starts at -1 and a plan gives at least 48, so the first layout always passes
    // the width on.
    if (p.presetWidth != presetSlotWidth)
    {
        presetSlotWidth = p.presetWidth;
        presetCell.setSlotWidth (p.presetWidth);
    }
    p.bar.layout (p.area, (int) metrics.barHeight, p.centreMin);
    underline.setBounds (getLocalBounds());
}

bool ProductHeader::hitTest (int x, int y)
{
    // Below the bar only the blister's box takes the mouse. Elsewhere false lets clicks reach what
    // lies under the header, although underline spans its whole bounds.
    if (y < (int) metrics.barHeight)
        return true;
    return blister.getBounds().contains (x, y);
}

void ProductHeader::paint (juce::Graphics& g)
{
    g.setColour (theme.background);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), metrics.barHeight));
}

void ProductHeader::componentVisibilityChanged (juce::Component&)
{
    resized();
}

void ProductHeader::componentBeingDeleted (juce::Component& c)
{
    // The slots are emptied first, as resized would otherwise plan a cell for a component that is
    // being destroyed.
    for (auto& s : slots)
        if (s.component == &c)
            s.component = nullptr;
    resized();
}
} // namespace tarnwick::appkit::chrome
