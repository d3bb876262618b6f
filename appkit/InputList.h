#pragma once
// The face of the standalone host's input picker: a grid of the interface's inputs, each with
// its name ("IN " and its 1-based number), a live level meter and a badge, the chosen inputs
// highlighted. It asks what to show and reports clicks through its feed, and repaints itself
// 30 times a second so the meters follow without any further call.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarnwick::appkit
{
struct InputListStyle
{
    juce::Colour background { 0xff111119 };   // the whole list
    juce::Colour title { 0xff6f6b86 };        // the device name
    juce::Colour label { 0xffa6a2bd };        // input names of cells not chosen
    juce::Colour accent { 0xffff8a3d };       // outline and input name of chosen cells
    juce::Colour selectedFill { 0xff15151f }; // chosen cells
    juce::Colour track { 0xff050509 };        // meter track
    juce::Colour meter { 0xff9778ff };        // meter bar
    juce::Colour meterHot { 0xffff8a3d };     // meter bar at or above hotDb
    float floorDb = -60.0f;                   // level at the meter's left end
    float hotDb = -3.0f;                      // level from which the bar is hot
    float textHeight = 13.0f;
    std::function<juce::Font (float height)> font;
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<float>, const juce::Font&, juce::Justification)> drawText;
    std::function<float (const juce::String&, const juce::Font&)> textWidth;

    InputListStyle();
};

class InputList : public juce::Component, private juce::Timer
{
public:
    struct Feed
    {
        std::function<bool (int input)> isOn;          // part of the current choice
        std::function<juce::String (int input)> badge; // drawn right of the meter; empty for none
        std::function<float (int input)> level;        // linear peak
        std::function<void (int input, const juce::ModifierKeys&)> onClick;
    };

    static constexpr int kCellWidth = 156, kCellHeight = 28, kTitleHeight = 38, kMaxPerColumn = 8;

    InputList (juce::String deviceName, int count, InputListStyle style, Feed feed);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int inputCount() const { return count; }
    int columnCount() const { return columns; }
    int rowCount() const { return rows; }
    // Input i's cell; inputs run down the columns.
    juce::Rectangle<int> cellBounds (int input) const;
    // The meter's fill fraction (0..1) for a linear level.
    static float meterFraction (float level, float floorDb);

private:
    void timerCallback() override { repaint(); }
    void paintCell (juce::Graphics&, int input, const juce::Font&);

    juce::String deviceName;
    int count = 1;
    int columns = 1, rows = 1;
    int margin = 0;
    InputListStyle style;
    Feed feed;
};
} // namespace tarnwick::appkit
