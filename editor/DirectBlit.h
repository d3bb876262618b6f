#pragma once
// Pictures drawn 1 : 1 over the component being painted, straight into JUCE's software
// renderer's target where the renderer's own draw comes down to a plain pass over the rows (a
// translation by whole pixels after the renderer's own rounding, a clip of rectangles, full
// opacity), eight pixels a step; anywhere else through the Graphics. The pixels are the same
// either way: each row gets the renderer's own arithmetic.
#include <juce_gui_basics/juce_gui_basics.h>

namespace solvane::ui
{
// An opaque RGB picture stretched to fit `area` (in the component's coordinates), as
// g.drawImage (rgb, area, juce::RectanglePlacement::stretchToFit) draws it.
// Returns whether the rows went straight into the target.
bool drawOpaque (juce::Graphics& g, const juce::Image& rgb, juce::Rectangle<float> area);

// A premultiplied ARGB picture composited over what is there, placed by `t`, as
// g.drawImageTransformed (argb, t) draws it at the context's opacity.
// Returns whether the rows went straight into the target.
bool drawOver (juce::Graphics& g, const juce::Image& argb, const juce::AffineTransform& t);
} // namespace solvane::ui
