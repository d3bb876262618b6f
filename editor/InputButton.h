#pragma once
// The input label of the standalone host: the words of the input that plays, with a small
// arrow; a click opens the input menu.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace solvane::ui
{
class InputButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static juce::Font font();
    // The width the label asks for: room for its text and at least "IN 88", and the arrow.
    int width() const;

    juce::String text;
    std::function<void()> onClick;
    std::array<juce::Colour, 2> colours {}; // normal, hovered
};
} // namespace solvane::ui
