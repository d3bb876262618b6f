/*
 * Converts between zoom factors and whole-pixel window sizes in the design's proportions.
 * storedZoom supplies a zoom, which sizeAt and fit turn into a size; constrain brings a proposed
 * size back to the design's shape, and canvasFor goes the other way, from a window to a scale and
 * a canvas in design units. The functions keep no state, and sizes made by sizeAt stay within the
 * zoom limits.
 */
#include "editor/WindowSize.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace solvane::ui::winsize
{
namespace
{
// The text as a finite number, or `otherwise` when it is not one through and through.
double numberOr (const juce::String& text, double otherwise)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return otherwise;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    const double v = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || errno == ERANGE || ! std::isfinite (v))
        return otherwise;
    return v;
}

bool fits (Size s, Size room) { return s.width <= room.width && s.height <= room.height; }
} // namespace

int nearest (double x) { return (int) std::round (x); }

// Under the default rounding mode 2.5 gives 2, where nearest gives 3.
int nearestEven (double x) { return (int) std::nearbyint (x); }

double clampZoom (double z)
{
    if (! std::isfinite (z))
        return 1.0;
    return juce::jlimit (kMinZoom, kMaxZoom, z);
}

Size sizeAt (double zoom)
{
    const double z = clampZoom (zoom);
    return { nearest (kDesignWidth * z), nearest (kDesignHeight * z) };
}

double storedZoom (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 1.0;
    if (settings->containsKey ("zoom"))
        return clampZoom (numberOr (settings->getValue ("zoom"), 1.0));
    if (settings->containsKey ("scale"))
    {
        const double s = juce::jlimit (0.75, 2.0, numberOr (settings->getValue ("scale"), 1.0));
        const int d = juce::jlimit (960, 1400, settings->getIntValue ("designWidth", 960));
        // The pair is reduced to the pixel width it describes: scale 1.5 with designWidth 960 is
        // 1440 pixels, a zoom of about 1.06.
        return clampZoom (nearest (s * d) / (double) kDesignWidth);
    }
    return 1.0;
}

Size fit (double zoom, Size room)
{
    auto size = sizeAt (zoom);
    if (room.width <= 0 || room.height <= 0 || fits (size, room))
        return size;
    double h = std::max (std::min (room.height / (double) kDesignHeight, room.width / (double) kDesignWidth), kMinZoom);
    for (;;)
    {
        // The smallest zoom is returned even if it does not fit, which also ends the loop: a room
        // 800 wide still gets a face 952 wide.
        size = sizeAt (h);
        if (fits (size, room) || ! (h > kMinZoom))
            return size;
        h -= 0.001;
    }
}

Size constrain (Size proposed, Size previous)
{
    double z = proposed.width / (double) kDesignWidth;
    if (previous.width > 0 && previous.height > 0)
    {
        const double byHeight = proposed.height / (double) kDesignHeight;
        // The side whose zoom moved further from the previous size decides. Going from 1360 x 765
        // to 1360 x 918 moves only the height, to 1.2, so the result is 1632 x 918.
        if (std::abs (byHeight - previous.height / (double) kDesignHeight)
            > std::abs (z - previous.width / (double) kDesignWidth))
            z = byHeight;
    }
    return sizeAt (juce::jlimit (kMinZoom, kMaxZoom, z));
}

Canvas canvasFor (int width, int height)
{
    Canvas c;
    if (width < 1 || height < 1)
        return c;
    const float s = std::min ((float) width / (float) kDesignWidth, (float) height / (float) kDesignHeight);
    c.valid = true;
    c.scale = s;
    // The tighter side sets the scale and the other gains design units: 1920 x 1200 gives 1360 x
    // 850. The lower bound keeps rounding from shrinking the canvas below the design.
    c.width = std::max (kDesignWidth, nearestEven ((double) width / s));
    c.height = std::max (kDesignHeight, nearestEven ((double) height / s));
    return c;
}

int stepShown (int height)
{
    // Heights within 2 pixels of a step count as that step, and the first match wins.
    for (size_t i = 0; i < kSteps.size(); ++i)
        if (std::abs (height - nearest (kDesignHeight * kSteps[i])) < 3)
            return (int) i;
    return -1;
}
} // namespace solvane::ui::winsize
