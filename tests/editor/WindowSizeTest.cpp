/*
 * Checks the size maths of a window with a 1360 x 765 face at zoom 1.0 and a zoom range of 0.7 to
 * 2.0. The cases follow a size from the stored settings, through fitting it to the room available
 * and holding its shape while it is resized, to the canvas and scale that a given window yields.
 * Settings cases go through a real PropertiesFile on a temporary file, so values are read back
 * from text.
 */
#include "editor/WindowSize.h"

#include <gtest/gtest.h>

namespace solvane::ui::winsize
{
// Has to be in the namespace of Size: GoogleTest finds the operator by argument-dependent lookup
// when it prints a failed comparison.
std::ostream& operator<< (std::ostream& o, const Size& s) { return o << s.width << " x " << s.height; }
} // namespace solvane::ui::winsize

namespace solvane::tests
{
using namespace solvane::ui::winsize;

namespace
{

struct ScratchSettings
{
    // Declared before props, which is constructed from it; members are initialised in declaration
    // order.
    juce::File file = juce::File::createTempFile ("zoom.settings");
    juce::PropertiesFile props { file, juce::PropertiesFile::Options() };
    ~ScratchSettings() { file.deleteFile(); }
};

TEST (WindowSize, SizesAtTheZoomsOfTheRange)
{
    // Sizes are rounded to whole pixels: 765 x 0.7 = 535.5 gives 536, and 765 x 1.25 = 956.25
    // gives 956. Finite zooms are clamped, but infinity falls back to 1.0 and not to the upper
    // end.
    const std::pair<double, Size> cases[] {
        { 0.7, { 952, 536 } },
        { 0.75, { 1020, 574 } },
        { 1.0, { 1360, 765 } },
        { 1.25, { 1700, 956 } },
        { 1.5, { 2040, 1148 } },
        { 2.0, { 2720, 1530 } },
        { 5.0, { 2720, 1530 } },
        { 0.1, { 952, 536 } },
        { std::nan (""), { 1360, 765 } },
        { INFINITY, { 1360, 765 } },
    };
    for (const auto& [zoom, size] : cases)
        EXPECT_EQ (sizeAt (zoom), size) << zoom;
}

// The keys in the settings file, and the size the face opens at before fitting.
TEST (WindowSize, StoredZoomAndItsOlderKeys)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> keys;
        Size opens;
    };
    // zoom wins over scale when both are stored. With the older keys alone, a designWidth of 2000
    // is held to 1400, and 1400 x 2.0 = 2800 is then limited to the largest face, 2720 wide.
    const Case cases[] {
        { {}, { 1360, 765 } },
        { { { "zoom", "1.5" } }, { 2040, 1148 } },
        { { { "zoom", "5" } }, { 2720, 1530 } },
        { { { "zoom", "0.1" } }, { 952, 536 } },
        // Not a finite number: 1.0 (NaN would pass the clamp and reach the size maths).
        { { { "zoom", "nan" } }, { 1360, 765 } },
        { { { "zoom", "inf" } }, { 1360, 765 } },
        { { { "zoom", "big" } }, { 1360, 765 } },
        { { { "zoom", "" } }, { 1360, 765 } },
        { { { "zoom", "1.25" }, { "scale", "2.0" } }, { 1700, 956 } },
        // The older keys: the width at "scale" of a "designWidth" (960 by default, 960..1400).
        { { { "scale", "1.0" } }, { 960, 540 } },
        { { { "scale", "2.0" }, { "designWidth", "2000" } }, { 2720, 1530 } },
        { { { "scale", "1.0" }, { "designWidth", "500" } }, { 960, 540 } },
        { { { "scale", "nan" } }, { 960, 540 } },
        { { { "scale", "1.0" }, { "designWidth", "junk" } }, { 960, 540 } },
    };
    for (const auto& c : cases)
    {
        // New settings for each case, so no key carries over from the one before.
        ScratchSettings s;
        juce::String description;
        for (const auto& [key, value] : c.keys)
        {
            s.props.setValue (key, value);
            description << key << "=" << value << " ";
        }
        EXPECT_EQ (sizeAt (storedZoom (&s.props)), c.opens) << description;
    }
    EXPECT_EQ (storedZoom (nullptr), 1.0);
}

TEST (WindowSize, FittingARoom)
{
    struct Case
    {
        double zoom;
        Size room, fitted;
    };
    // The tighter side decides: 1200 / 1360 = 0.882 is below 700 / 765 = 0.915, so the width rules
    // and the height becomes 675. Spare room never enlarges the face beyond the requested zoom,
    // and a zero on either side leaves the size unfitted.
    const Case cases[] {
        { 1.0, { 1200, 700 }, { 1200, 675 } },
        { 1.0, { 2000, 1200 }, { 1360, 765 } },
        { 1.5, { 2100, 1200 }, { 2040, 1148 } },
        { 2.0, { 1700, 1000 }, { 1700, 956 } },
        { 1.0, { 800, 400 }, { 952, 536 } }, // smaller than the smallest face
        { 1.5, { 0, 0 }, { 2040, 1148 } },   // no room known
        { 1.5, { 1920, 0 }, { 2040, 1148 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fit (c.zoom, c.room), c.fitted) << c.zoom << " in " << c.room;
}

TEST (WindowSize, ShapeRuleOfTheWindow)
{
    struct Case
    {
        Size proposed, previous, result;
    };
    // The side that changed more sets the other at 16:9. From 1360 x 765 to 1400 x 900 the width
    // moves 40 and the height 135, so 900 x 16 / 9 = 1600 becomes the width.
    const Case cases[] {
        { { 1500, 765 }, { 1360, 765 }, { 1500, 844 } },   // width dragged
        { { 1400, 900 }, { 1360, 765 }, { 1600, 900 } },   // height changed more
        { { 400, 300 }, { 1360, 765 }, { 952, 536 } },     // below the range
        { { 4000, 2000 }, { 1360, 765 }, { 2720, 1530 } }, // above it
        { { 1700, 100 }, { 0, 0 }, { 1700, 956 } },        // no previous size: the width
    };
    for (const auto& c : cases)
        EXPECT_EQ (constrain (c.proposed, c.previous), c.result) << c.proposed << " from " << c.previous;
}

TEST (WindowSize, CanvasOfAWindow)
{
    struct Case
    {
        int width, height;
        bool valid;
        int canvasWidth, canvasHeight;
        float scale;
    };
    // The scale is the smaller of width / 1360 and height / 765, and the other side of the canvas
    // takes up the rest. For 1920 x 1200 that is 1.4118 against 1.5686, so the canvas is 1200 /
    // 1.4118 = 850 high. An invalid window still gets the default canvas at scale 1.
    const Case cases[] {
        { 1360, 765, true, 1360, 765, 1.0f },
        { 1020, 574, true, 1360, 765, 0.75f },
        { 2720, 1530, true, 1360, 765, 2.0f },
        { 1920, 1200, true, 1360, 850, 1.4117647f }, // full screen: the canvas grows downwards
        { 2560, 1080, true, 1813, 765, 1.4117647f }, // a wide screen: sideways
        { 0, 0, false, 1360, 765, 1.0f },            // nothing to divide by
        { 1360, 0, false, 1360, 765, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto canvas = canvasFor (c.width, c.height);
        EXPECT_EQ (canvas.valid, c.valid) << c.width << " x " << c.height;
        EXPECT_EQ (canvas.width, c.canvasWidth) << c.width << " x " << c.height;
        EXPECT_EQ (canvas.height, c.canvasHeight) << c.width << " x " << c.height;
        EXPECT_NEAR (canvas.scale, c.scale, 1.0e-5f) << c.width << " x " << c.height;
    }
}
} // namespace
} // namespace solvane::tests
