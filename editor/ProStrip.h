#pragma once
// The "PRO MODE" strip above the second row: hairlines either side of a centred group of
// caption, lamp (PRO is on) and fold arrow (the second row's panel is open). A click runs
// the editor's action.
#include "editor/PressControl.h"

namespace solvane::ui
{
struct ProStripLayout
{
    int left = 0;  // the group's left edge
    int group = 0; // its width: caption + 33
    float midY = 0;
    juce::Rectangle<float> leftLine, rightLine; // empty when there is no room
    float lampX = 0, arrowX = 0;
};

// For a strip of the given size and a caption `word` pixels wide.
ProStripLayout proStripLayout (int width, int height, int word);

class ProStrip : public PressControl
{
public:
    ProStrip();
    ~ProStrip() override;

    void paint (juce::Graphics&) override;

    // The caption's width at height 12 and tracking 0.16, rounded up to a whole pixel.
    static int wordWidth();

    bool on = false;   // PRO is on: the lamp
    bool open = false; // the second row's panel is open: the arrow points up
};
} // namespace solvane::ui
