// The input picker's part of the editor's input menu: the metered input list as a custom item
// that stays open while it is clicked, and the slot's help lines.
#include "standalone/InputMenu.h"

namespace tarnwick::appkit::standalone_inputs_held
{
namespace
{
// The list takes this id and help line i takes this plus 1 plus i, so three help lines end at
// 0x7f000003.
constexpr int kListItemId = 0x7f000000;

using Picker = StandaloneInputs::Picker;
} // namespace

// The callbacks capture no picker and look up Picker::instance on each call. While that is null,
// rows read as off, without a badge and at level 0, and clicks do nothing.
InputList::Feed StandaloneInputs::Picker::listFeed()
{
    InputList::Feed feed;
    feed.isOn = [] (int i)
    {
        const auto* p = Picker::instance;
        if (p == nullptr)
            return false;
        const auto& c = p->currentChoice;
        // A single choice lights first alone, whatever second holds; with first 2 and second 5,
        // other kinds light rows 2 and 5.
        return i == c.first || (c.kindOrSingle() != InputChoice::kSingle && i == c.second);
    };
    feed.badge = [] (int i) -> juce::String
    {
        const auto* p = Picker::instance;
        if (p == nullptr)
            return {};
        const auto& c = p->currentChoice;
        switch (c.kindOrSingle())
        {
            case InputChoice::kSummed: return i == c.first || i == c.second ? "+" : "";
            case InputChoice::kPair:
                // Both sides on one input need this test: the line below would stop at "L" and
                // never show the right side.
                if (c.first == c.second)
                    return i == c.first ? "LR" : "";
                return i == c.first ? "L" : i == c.second ? "R"
                                                          : "";
            default: return {};
        }
    };
    feed.level = [] (int i)
    {
        const auto* p = Picker::instance;
        // An index outside 0 to kMaxDeviceInputs - 1 reads as silence instead of reaching past the
        // levels.
        return p != nullptr && i >= 0 && i < kMaxDeviceInputs ? p->levels[(size_t) i] : 0.0f;
    };
    feed.onClick = [] (int i, const juce::ModifierKeys& mods)
    {
        if (auto* p = Picker::instance)
            p->choose (i, mods.isShiftDown(), StandaloneInputs::optionHeld (mods));
    };
    return feed;
}

StandaloneInputs::Picker::ListItem::ListItem (std::unique_ptr<InputList> listIn)
    : CustomComponent (false),
      list (std::move (listIn))
{
    addAndMakeVisible (*list);
    list->setTopLeftPosition (0, 0);
}

void StandaloneInputs::Picker::ListItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The list must already have its size when the menu asks, because the item adds nothing to it.
    idealWidth = list->getWidth();
    idealHeight = list->getHeight();
}

void StandaloneInputs::Picker::addTo (juce::PopupMenu& menu, bool upperCase)
{
    auto list = std::make_unique<InputList> (deviceName, numInputs, config.style, listFeed());
    menu.addCustomItem (kListItemId, std::make_unique<ListItem> (std::move (list)), nullptr, juce::String());

    // An index out of range falls to the nearest slot: with two slots, 5 gives slot 1 and -1 gives
    // slot 0. There must be at least one slot.
    const auto& slot = config.slots[(size_t) juce::jlimit (0, (int) config.slots.size() - 1, slotIndex)];
    const auto lines = slot.help.isEmpty() ? StandaloneInputs::helpFor (slot.clicks) : slot.help;
    // The lines are added disabled and unticked, so they can be read but not chosen.
    for (int i = 0; i < lines.size(); ++i)
        menu.addItem (kListItemId + 1 + i, upperCase ? lines[i].toUpperCase() : lines[i], false, false);
}
} // namespace tarnwick::appkit::standalone_inputs_held
