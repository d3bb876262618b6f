#pragma once
// The face's size maths: the design area, the zoom range and the Setup menu's steps, the zoom
// stored in the settings file (with its two older keys), fitting a room, the window's shape
// rule and the canvas that a window size gives. Plain functions, no components.
#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace solvane::ui::winsize
{
inline constexpr int kDesignWidth = 1360;
inline constexpr int kDesignHeight = 765;
inline constexpr double kMinZoom = 0.7;
inline constexpr double kMaxZoom = 2.0;
inline constexpr std::array<double, 5> kSteps { 0.75, 1.0, 1.25, 1.5, 2.0 };

struct Size
{
    int width = 0, height = 0;
    bool operator== (const Size& o) const { return width == o.width && height == o.height; }
    bool operator!= (const Size& o) const { return ! operator== (o); }
};

int nearest (double x);     // halves away from zero
int nearestEven (double x); // halves to even
// Into the zoom range; a value that is not a finite number gives 1.0.
double clampZoom (double z);
Size sizeAt (double zoom); // nearest (1360 z) x nearest (765 z)

// The zoom kept in the settings file: "zoom", else the older "scale" and "designWidth",
// else 1.0; always within the range. A stored text that is not a finite number counts as
// absent (1.0), so a damaged file cannot reach the size maths as NaN.
double storedZoom (const juce::PropertiesFile* settings);

// The size at `zoom`, shrunk step by step until it fits the room; a room with a zero side is
// unknown and leaves the size as it is.
Size fit (double zoom, Size room);

// The shape rule for a proposed size: 1360:765 within the zoom range, following the height
// when it changed more than the width since `previous`.
Size constrain (Size proposed, Size previous);

// What a window of the given size shows: the canvas's design size and its scale. `valid` is
// false for a window with a side below one pixel, which has no scale to divide by.
struct Canvas
{
    bool valid = false;
    float scale = 1.0f;
    int width = kDesignWidth, height = kDesignHeight;
};
Canvas canvasFor (int width, int height);

// The step whose size the height is within 3 pixels of, or -1.
int stepShown (int height);
} // namespace solvane::ui::winsize
