/*
 * Drives a preset cell from outside: presets go in through setPresets, a width through
 * setSlotWidth, and the tests read back bounds, measured widths and painted pixels. Clicks are
 * made by calling the buttons' onClick directly, and Rig's two actions record what the cell asks
 * for. Every test builds its own Rig, so nothing carries over between them. Expected name widths
 * come from the cell's own measuring, so they hold whatever the typeface's metrics are.
 */
#include "appkit/PresetSlotCell.h"
#include "appkit/BrandFonts.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;
using namespace tarnwick::appkit::chrome;

namespace
{
ChromeTheme themed()
{
    ChromeTheme t;
    // No header is involved here, so the typeface and the 0.06 spacing are set by hand; they are
    // the two values ProductHeaderTest expects a header to fill in.
    t.face = brand::wordmarkTypeface();
    t.tracking = 0.06f;
    return t;
}

presetmenu::Input product (const char* name, int kind, int index, bool modified = false)
{
    presetmenu::Input in;
    in.sections = { "Solvane" };
    in.factory = { { 0, "Octave cloud" }, { 0, "Fifth and octave" }, { 0, "Under the cloud" } };
    in.kind = kind;
    in.index = index;
    // The name is passed on its own and need not belong to kind and index; the suffix test uses
    // "Octave cloud" with all four kinds.
    in.currentName = name;
    in.modified = modified;
    return in;
}

struct Rig
{
    Rig()
    {
        cell.setBounds (0, 0, 300, 30);
        PresetSlotActions a;
        // Both actions hold this Rig's address, so a Rig has to stay where it was built.
        a.open = [this] (juce::Component& at)
        { opened = &at; };
        a.choose = [this] (const presetmenu::Step& s)
        { chosen.push_back (s); };
        cell.setActions (std::move (a));
    }

    PresetSlotCell cell { themed() };
    juce::Component* opened = nullptr;
    std::vector<presetmenu::Step> chosen;
};
} // namespace

TEST (PresetSlotCell, ArrowsAskForTheNeighboursAndTheNameForTheMenu)
{
    Rig rig;
    // Before any presets: nothing is recognised, both arrows ask for the default.
    rig.cell.next.onClick();
    rig.cell.previous.onClick();
    rig.cell.setPresets (product ("Under the cloud", 2, 2));
    // From the last factory preset, next wraps to { 1, -1 } and previous steps back to { 2, 1 }:
    // the last two entries of expected.
    rig.cell.next.onClick();
    rig.cell.previous.onClick();
    rig.cell.name.onClick();
    const std::vector<presetmenu::Step> expected { { 1, -1 }, { 1, -1 }, { 1, -1 }, { 2, 1 } };
    EXPECT_EQ (rig.chosen, expected);
    EXPECT_EQ (rig.opened, &rig.cell.name);
    EXPECT_EQ (rig.cell.name.getName(), juce::String());
    EXPECT_EQ (rig.cell.previous.getName(), "Previous preset");
    EXPECT_EQ (rig.cell.next.getName(), "Next preset");
    EXPECT_FALSE (rig.cell.name.getWantsKeyboardFocus());
    EXPECT_FALSE (rig.cell.next.getWantsKeyboardFocus());
}

TEST (PresetSlotCell, PreferredWidthCountsTheDefaultAndTheFactoryNamesOnly)
{
    Rig rig;
    auto& cell = rig.cell;
    EXPECT_TRUE (cell.setPresets (product ("Default", 1, -1)));
    const int widest = cell.preferredWidth;
    EXPECT_EQ (widest, cell.lettersCell ("Fifth and octave", {}));

    // Stepping between the listed presets keeps the width.
    EXPECT_FALSE (cell.setPresets (product ("Octave cloud", 2, 0, true)));
    // A user preset's name is left out of the measuring, so a long one does not widen the cell; it
    // is shortened to fit instead.
    EXPECT_FALSE (cell.setPresets (product ("A user's rather long name", 3, -1)));
    EXPECT_EQ (cell.preferredWidth, widest);

    // A new list, default name or suffix measures again.
    auto longer = product ("Default", 1, -1);
    longer.factory.push_back ({ 0, "A much longer factory preset name" });
    EXPECT_TRUE (cell.setPresets (longer));
    EXPECT_GT (cell.preferredWidth, widest);
    auto suffixed = longer;
    suffixed.suffix = "F";
    EXPECT_TRUE (cell.setPresets (suffixed));
    EXPECT_EQ (cell.preferredWidth, cell.lettersCell ("A much longer factory preset name", "F"));

    // Widths are the letters rounded, plus 4; nothing at all is 4.
    EXPECT_EQ (cell.lettersCell ({}, {}), 4);
    EXPECT_EQ (cell.lettersCell ("Default", {}), juce::roundToInt (cell.name.lettersWidth ("Default")) + 4);
}

TEST (PresetSlotCell, InnerLayout)
{
    struct Case
    {
        int slotWidth, cellHeight;
        bool longName;
    };
    for (const auto& c : { Case { 300, 30, false }, Case { 60, 30, true }, Case { 0, 30, false }, Case { 300, 8, false } })
    {
        Rig rig;
        auto& cell = rig.cell;
        // The 48 is what the cell needs besides the name: two arrows of 18, a gap of 4, and 8 at
        // the right that take the dot.
        cell.setSize (c.slotWidth + 48, c.cellHeight);
        cell.setPresets (product (c.longName ? "Under the cloud" : "Default", c.longName ? 2 : 1, c.longName ? 2 : -1, true));
        cell.setSlotWidth (c.slotWidth);
        // A short name does not fill its slot, and the dot stays next to the name: one pixel past
        // its end, 40 + nameW + 1.
        const int nameW = juce::jmin (c.slotWidth, cell.nameWidth);
        EXPECT_EQ (cell.previous.getBounds(), juce::Rectangle<int> (0, 0, 18, c.cellHeight));
        EXPECT_EQ (cell.next.getBounds(), juce::Rectangle<int> (18, 0, 18, c.cellHeight));
        EXPECT_EQ (cell.name.getBounds(), juce::Rectangle<int> (40, 4, nameW, c.cellHeight < 9 ? 0 : c.cellHeight - 8));
        EXPECT_EQ (cell.dotX, nameW + 41);
    }
}

TEST (PresetSlotCell, LongNamesAreShortenedAndTheDotFollows)
{
    Rig rig;
    auto& cell = rig.cell;
    cell.setPresets (product ("Under the cloud", 2, 2, true));
    cell.setSlotWidth (60);
    const auto shown = cell.name.fitted ((float) cell.name.getWidth());
    EXPECT_TRUE (shown.endsWith ("...")) << shown;
    EXPECT_TRUE (juce::String ("Under the cloud").startsWith (shown.dropLastCharacters (3))) << shown;
    // The three dots count towards the 60 pixels, so the kept letters must leave room for them.
    EXPECT_LE (cell.name.lettersWidth (shown), 60.0f);
    EXPECT_EQ (cell.dotX, 101);

    // The dot is drawn right after the button.
    auto image = paintOf (cell);
    const auto ink = inkBounds (image);
    EXPECT_EQ (ink.getX(), 101);
    EXPECT_LE (ink.getWidth(), 5);
    cell.setPresets (product ("Under the cloud", 2, 2, false));
    EXPECT_TRUE (inkBounds (paintOf (cell)).isEmpty());

    // A name that fits is left as it is; a width with no room leaves only the dots.
    cell.setSlotWidth (400);
    EXPECT_EQ (cell.name.fitted ((float) cell.name.getWidth()), "Under the cloud");
    EXPECT_EQ (cell.name.fitted (1.0f), "...");
}

TEST (PresetSlotCell, SuffixShowsOnlyBeforeFactoryAndUserPresets)
{
    Rig rig;
    for (int kind : { 0, 1, 2, 3 })
    {
        auto in = product ("Octave cloud", kind, kind == 2 ? 0 : -1);
        in.suffix = "F";
        rig.cell.setPresets (in);
        EXPECT_EQ (rig.cell.name.suffix, kind >= 2 ? "F" : "") << kind;
        // nameWidth follows what is shown now, while preferredWidth counted the suffix above even
        // with the default current.
        EXPECT_EQ (rig.cell.nameWidth, rig.cell.lettersCell ("Octave cloud", kind >= 2 ? "F" : "")) << kind;
    }
}
} // namespace solvane::tests
