#pragma once
// The header's A/B compare control: undo and redo arrows and one lettered button per
// register. It shows the model the product pushes in and reports the user's intentions
// through its action callbacks; it knows nothing of what a register holds.
#include "appkit/CompareButtons.h"

#include <memory>
#include <vector>

namespace tarnwick::appkit::chrome
{
struct CompareModel
{
    int active = -1;         // active register; -1 none
    bool hasContent[8] = {}; // light the register's content lamp
    bool canUndo = false;    // the active track has an undo step
    bool canRedo = false;    // and a redo step
    juce::String undoLabel;  // the step undo would revert
    juce::String redoLabel;  // the step redo would restore
};

struct CompareActions
{
    std::function<void (int)> select;    // register
    std::function<void (int, int)> copy; // from, to
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void (int)> menu; // register
};

class CompareCell : public juce::Component, public juce::DragAndDropContainer
{
public:
    static constexpr int kMaxRegisters = 8;

    CompareCell (int registers, const ChromeTheme& theme);
    ~CompareCell() override;

    void setModel (const CompareModel& model);

    // The register button `i`, or null outside the count.
    RegisterButton* registerButton (int i) const;

    // The cell's width for `registers` registers: the two arrows and a 26-pixel letter each.
    static int widthFor (int registers) { return 56 + 26 * registers; }

    // An arrow's tooltip: name, the step's label when enabled and labelled, and the key
    // ('z' with the modifiers) in brackets.
    static juce::String tip (const juce::String& name, bool enabled, const juce::String& label,
                             juce::ModifierKeys::Flags modifiers);

    void resized() override;

    const int registers; // 1..8
    ChromeTheme theme;
    detail::HistoryArrowButton undoArrow, redoArrow;
    std::vector<std::unique_ptr<RegisterButton>> buttons;
    CompareActions actions;
    CompareModel shown; // the last model's fields
};
} // namespace tarnwick::appkit::chrome
