/*
 * Builds a row of undo, redo and register buttons and relays their events to the callbacks in
 * `actions`. Each handler tests its callback when the event arrives, so callbacks can be assigned
 * after construction and an empty one is ignored. The handlers change no state themselves;
 * setModel refreshes the toggles, lamps, arrows and tooltips.
 */
#include "appkit/CompareCell.h"

namespace tarnwick::appkit::chrome
{
CompareCell::CompareCell (int count, const ChromeTheme& t)
    : registers (juce::jlimit (1, kMaxRegisters, count)),
      theme (t),
      undoArrow (t, false),
      redoArrow (t, true)
{
    undoArrow.onClick = [this]
    {
        if (actions.undo)
            actions.undo();
    };
    redoArrow.onClick = [this]
    {
        if (actions.redo)
            actions.redo();
    };
    addAndMakeVisible (undoArrow);
    addAndMakeVisible (redoArrow);

    for (int i = 0; i < registers; ++i)
    {
        auto button = std::make_unique<RegisterButton> (i, registers, theme);
        button->onClick = [this, i]
        {
            if (actions.select)
                actions.select (i);
        };
        button->onMenu = [this, i]
        {
            if (actions.menu)
                actions.menu (i);
        };
        button->onDrop = [this] (int from, int to)
        {
            if (actions.copy)
                actions.copy (from, to);
        };
        // Must come before the move below, which leaves `button` null.
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

CompareCell::~CompareCell() = default;

RegisterButton* CompareCell::registerButton (int i) const
{
    return i >= 0 && i < (int) buttons.size() ? buttons[(size_t) i].get() : nullptr;
}

juce::String CompareCell::tip (const juce::String& name, bool enabled, const juce::String& label,
                               juce::ModifierKeys::Flags modifiers)
{
    const auto keys = " (" + juce::KeyPress ('z', juce::ModifierKeys (modifiers), 0).getTextDescriptionWithIcons() + ")";
    if (enabled && label.isNotEmpty())
        return name + " " + label + keys;
    return name + keys;
}

void CompareCell::setModel (const CompareModel& model)
{
    shown = model;
    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        auto& b = *buttons[(size_t) i];
        // dontSendNotification keeps a pushed model from coming back as a button click.
        b.setToggleState (i == model.active, juce::dontSendNotification);
        // The constructor caps the buttons at kMaxRegisters, so `i` stays inside the eight entries
        // of hasContent.
        const bool lamp = model.hasContent[i];
        if (b.hasContent != lamp)
        {
            b.hasContent = lamp;
            b.repaint();
        }
    }
    undoArrow.setEnabled (model.canUndo);
    redoArrow.setEnabled (model.canRedo);
    undoArrow.setTooltip (tip ("Undo", model.canUndo, model.undoLabel, juce::ModifierKeys::commandModifier));
    redoArrow.setTooltip (tip ("Redo", model.canRedo, model.redoLabel,
                               (juce::ModifierKeys::Flags) (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier)));
}

void CompareCell::resized()
{
    // Leaves 5 pixels above and below; jmax stops a cell under 10 pixels high from giving a
    // negative height.
    const int h = juce::jmax (0, getHeight() - 10);
    undoArrow.setBounds (0, 5, 22, h);
    redoArrow.setBounds (22, 5, 22, h);
    // The arrows end at x = 44 and the letters start at 56. With 4 registers the last one spans
    // 134 to 160, and widthFor (4) is also 160, so the two formulas must change together.
    for (int i = 0; i < (int) buttons.size(); ++i)
        buttons[(size_t) i]->setBounds (56 + 26 * i, 5, 26, h);
}
} // namespace tarnwick::appkit::chrome
