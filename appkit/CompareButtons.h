#pragma once
// The compare cell's buttons: a lettered register button that can be dragged onto another
// register (copy) and takes drops, and the undo and redo arrows.
#include "appkit/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarnwick::appkit::chrome
{
class RegisterButton : public juce::TextButton, public juce::DragAndDropTarget
{
public:
    RegisterButton (int index, int registers, const ChromeTheme& theme);
    ~RegisterButton() override;

    // The drag description of register `index`: "tarnwick.appkit.chrome/register:" and the
    // index in decimal.
    static juce::String dragTag (int index);

    // The register a drag description names, or -1 unless it is a register tag whose
    // trailing number is plain decimal digits naming one of `registers` registers.
    static int draggedRegister (const juce::var& description, int registers);

    ChromeTheme theme;
    float fontHeight = 12.5f;
    std::optional<juce::Colour> idleText, hoverText, activeText;
    std::function<void()> onMenu;
    std::function<void (int, int)> onDrop; // from, to
    int index;
    int registers; // how many registers the drop may name
    bool dragging = false;
    bool hasContent = false;
    bool dragOver = false;

    static constexpr int kDragThreshold = 7;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
};

namespace detail
{
class HistoryArrowButton : public juce::TextButton
{
public:
    HistoryArrowButton (const ChromeTheme& theme, bool forward);

    // The arc and the arrowhead, turning clockwise for redo and anticlockwise for undo.
    static void shapes (juce::Rectangle<float> bounds, bool forward, juce::Path& arc, juce::Path& head);

    ChromeTheme theme;
    bool forward; // false undo, true redo

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace detail
} // namespace tarnwick::appkit::chrome
