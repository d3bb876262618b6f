#pragma once
// The knob's geometry and value maths as plain functions of its bounds, look and input.
#include <juce_graphics/juce_graphics.h>

namespace solvane::ui::knobmaths
{
struct Metrics
{
    float captionLine, valueLine; // strip heights
    float captionFont;            // wordmark font, tracking 0.12
    float thickness;              // track and arc
    float pointer;
    float valueFont;    // text font of the value line
    float dragDistance; // pixels for the full range of a continuous knob
};

const Metrics& metricsFor (int look); // 0 large; anything else compact

struct Geometry
{
    float captionLine, valueLine, dialArea;
    float d, r, left, top, cx, cy;
    juce::Rectangle<float> captionStrip, valueStrip;
};

Geometry geometry (juce::Rectangle<float> bounds, int look);

constexpr float kStartAngle = -2.3561945f; // -135 degrees, clockwise from twelve o'clock
constexpr float kSweep = 4.712389f;        // 270 degrees

float angleFor (float normalised);
juce::Point<float> pointAt (float cx, float cy, float radius, float angle);

int detent (float normalised, int steps); // nearest, ties to even
float dragRange (int steps, int look);    // pixels for the full range
// The value dy pixels below the drag start (downwards positive), from the anchor.
float dragValue (float dragStart, float dy, float dragAnchor, bool fine, int steps, int look);
int wheelDirection (float deltaY, bool reversed); // -1, 0 or +1
float wheelStep (int steps, bool shift);
} // namespace solvane::ui::knobmaths
