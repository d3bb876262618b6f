/*
 * Builds the header and its compare, preset and icon parts outside the editor, puts them into
 * chosen states and saves them as PNG sheets. The two helpers presets() and model() make the data
 * that the cells show, and each sheet function places its components on a Sheet, sizes it and
 * saves it. Hover, press and drag looks are set directly on the buttons, so no mouse is needed.
 * chromeSheets runs all four sheet functions even after one fails, and returns false if any did.
 */
#include "ChromeSheets.h"

#include "appkit/IconButton.h"
#include "appkit/ProductHeader.h"
#include "editor/FaceButtons.h"
#include "editor/SolvaneEditor.h"
#include "editor/Theme.h"
#include "update/Card.h"

#include <iostream>

namespace solvane::gallery
{
namespace
{
namespace theme = solvane::theme;
using namespace tarnwick::appkit;

chrome::ChromeTheme faceTheme() { return solvane::SolvaneEditor::headerTheme(); }

// current is passed apart from index, so the name shown may differ from the list entry:
// presetSheet pairs index 2 with a longer name than "Under the cloud". An index of -1 goes with a
// name that is not in the list.
presetmenu::Input presets (const char* current, int kind, int index, bool modified)
{
    presetmenu::Input in;
    in.sections = { "Solvane" };
    in.factory = { { 0, "Octave cloud" }, { 0, "Fifth and octave" }, { 0, "Under the cloud" } };
    in.kind = kind;
    in.index = index;
    in.currentName = current;
    in.modified = modified;
    return in;
}

// lamps lists the registers that hold something: { 0, 2 } sets hasContent[0] and hasContent[2].
// The cells here are made for 4 registers, so the numbers run from 0 to 3.
chrome::CompareModel model (int active, std::initializer_list<int> lamps, bool undo, bool redo)
{
    chrome::CompareModel m;
    m.active = active;
    for (int i : lamps)
        m.hasContent[i] = true;
    m.canUndo = undo;
    m.canRedo = redo;
    m.undoLabel = "Amount";
    return m;
}

// A stand-in for a trailing component of the product's: a label in a thin box.
struct Placeholder : juce::Component
{
    explicit Placeholder (juce::String t)
        : text (std::move (t))
    {
    }
    void paint (juce::Graphics& g) override
    {
        g.setColour (theme::textDim);
        g.setFont (12.0f);
        g.drawText (text, getLocalBounds(), juce::Justification::centred);
    }
    juce::String text;
};

// The header at the face's width, as the editor fills it, and in the kit's own theme.
bool headerSheets (const juce::File& dir)
{
    bool ok = true;
    // Variant 0 has the face's theme, variant 1 the kit's default theme, and variant 2 the face's
    // theme again, but 900 wide, without the full-screen button and with the brand mark hovered.
    for (int variant = 0; variant < 3; ++variant)
    {
        Sheet ground (solvane::kGround);
        const auto t = variant == 1 ? chrome::ChromeTheme {} : faceTheme();
        chrome::ProductHeader header (
            solvane::kCard, [] (juce::Graphics&, juce::Rectangle<float>, bool) {}, t,
            { 30.0f, 50.0f, false }, 4);
        // The test keeps an empty name from dividing by zero. The limit never drops below 1.6:
        // brand ink twice as wide as the name's raises it to 2.0, while a ratio of 1.3 leaves it
        // at 1.6.
        if (header.brandMark.nameInk.width > 0.0f)
        {
            const float ratio = header.brandMark.brandInk.width / header.brandMark.nameInk.width;
            header.brandMark.nameScaleMax = juce::jmax (1.6f, ratio);
        }
        header.compareCell.setModel (model (0, { 0, 2 }, true, false));
        header.presetCell.setPresets (presets ("Fifth and octave", 2, 1, true));

        Placeholder stamp ("v0.1.4"), load ("IN 1+2  DSP 3%");
        solvane::ui::GearButton gear;
        IconButton full (IconButton::kEnterFullScreen);
        // JUCE stops at full alpha, so this factor strengthens a translucent textDim and leaves an
        // opaque one unchanged.
        full.iconColour = theme::textDim.withMultipliedAlpha (1.2195122f);
        header.setSlot (1, &stamp, 60);
        header.setSlot (2, &load, 120);
        if (variant != 2)
            header.setSlot (3, &full, 30);
        header.setSlot (4, &gear, 30);
        if (variant == 2)
            header.brandMark.hover = true;

        ground.place (header, 0, 0, variant == 2 ? 900 : 1360, 54);
        ground.setSize (header.getWidth(), 80);
        const char* names[] = { "header.png", "header-kit-theme.png", "header-narrow-hover.png" };
        ok &= save (ground, 1.0f, dir.getChildFile (names[variant]));
        if (variant == 0)
        {
            // Shrinking the ground crops the picture; the header inside keeps its 1360 width, so
            // this is its left 700 units at double scale and not a narrower layout.
            ground.setSize (700, 60);
            ok &= save (ground, 2.0f, dir.getChildFile ("header-left-2x.png"));
        }
    }
    return ok;
}

// The compare cell: models, hovered and pressed letters, a drop highlight, disabled arrows.
bool compareSheet (const juce::File& dir)
{
    Sheet ground (solvane::kGround);
    const auto t = chrome::ProductHeader::withFamilyFace (faceTheme());
    // The sheet does not own what is placed on it, and a destroyed component drops out of its
    // parent. The cells are therefore kept here until the save is done.
    std::vector<std::unique_ptr<chrome::CompareCell>> cells;
    for (int row = 0; row < 5; ++row)
    {
        auto cell = std::make_unique<chrome::CompareCell> (4, t);
        ground.place (*cell, 8, 8 + row * 34, chrome::CompareCell::widthFor (4), 30);
        switch (row)
        {
            case 0: cell->setModel ({}); break;
            case 1: cell->setModel (model (0, { 0 }, true, false)); break;
            case 2:
                // The model goes in before the forced states, so that enabling or disabling the
                // arrows cannot reset them. Register 2 is the one left empty here, which shows
                // hover on a letter without content.
                cell->setModel (model (1, { 0, 1, 3 }, true, true));
                cell->registerButton (2)->setState (juce::Button::buttonOver);
                cell->undoArrow.setState (juce::Button::buttonOver);
                break;
            case 3:
                // Undo is unavailable in this row, so its arrow appears disabled beside the
                // pressed redo arrow.
                cell->setModel (model (2, { 0, 1, 2, 3 }, false, true));
                cell->registerButton (0)->setState (juce::Button::buttonDown);
                cell->redoArrow.setState (juce::Button::buttonDown);
                break;
            default:
                cell->setModel (model (3, { 1 }, true, false));
                cell->registerButton (1)->dragOver = true;
                break;
        }
        cells.push_back (std::move (cell));
    }
    // The last row starts at 8 + 4 * 34 = 144 and ends at 174; a height of 182 leaves the same
    // margin of 8 below as above.
    ground.setSize (chrome::CompareCell::widthFor (4) + 16, 5 * 34 + 12);
    return save (ground, 3.0f, dir.getChildFile ("compare-cell.png"));
}

// The preset cell: a name, the edited dot, hover, a shortened name, arrows pressed.
bool presetSheet (const juce::File& dir)
{
    Sheet ground (solvane::kGround);
    const auto t = chrome::ProductHeader::withFamilyFace (faceTheme());
    std::vector<std::unique_ptr<chrome::PresetSlotCell>> cells;
    for (int row = 0; row < 5; ++row)
    {
        auto cell = std::make_unique<chrome::PresetSlotCell> (t);
        // Row 0 is an unedited default, row 1 an unedited preset, and rows 2 to 4 are marked as
        // edited, row 3 with the long name.
        const auto in = row == 0   ? presets ("Default", 1, -1, false)
                        : row == 3 ? presets ("Under the cloud, a long name", 2, 2, true)
                                   : presets ("Fifth and octave", 2, 1, row != 1);
        cell->setPresets (in);
        // Read after setPresets, as the preferred width may depend on the name. Row 3 is held to
        // 90 to force its long name to be shortened; the 48 added when placing is room beyond the
        // name slot.
        const int width = row == 3 ? 90 : cell->preferredWidth;
        cell->setSlotWidth (width);
        ground.place (*cell, 8, 8 + row * 34, width + 48, 30);
        if (row == 2)
        {
            cell->name.setState (juce::Button::buttonOver);
            cell->next.setState (juce::Button::buttonOver);
        }
        if (row == 4)
            cell->previous.setState (juce::Button::buttonDown);
        cells.push_back (std::move (cell));
    }
    ground.setSize (260, 5 * 34 + 12);
    return save (ground, 3.0f, dir.getChildFile ("preset-cell.png"));
}

// Every icon, plain and framed, idle, hovered and disabled.
bool iconSheet (const juce::File& dir)
{
    Sheet ground (solvane::kGround);
    std::vector<std::unique_ptr<IconButton>> buttons;
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 11; ++k)
        {
            // The first ten columns show icons 0 to 9, and the eleventh jumps to icon 12.
            auto b = std::make_unique<IconButton> (k == 10 ? 12 : k);
            b->framed = row >= 2;
            b->iconColour = theme::textDim.withMultipliedAlpha (1.2195122f);
            ground.place (*b, 8 + k * 36, 8 + row * 36, 30, 30);
            if (row == 1 || row == 3)
                b->setState (juce::Button::buttonOver);
            // Disables columns 0, 3, 6 and 9 of the last row; the other buttons there stay enabled
            // and hovered, so both looks sit side by side.
            if (row == 3 && k % 3 == 0)
                b->setEnabled (false);
            buttons.push_back (std::move (b));
        }
    // A button three times as wide as it is high, to show where the icon goes when the shape is
    // not square.
    auto wide = std::make_unique<IconButton> (IconButton::kGear);
    ground.place (*wide, 8, 8 + 4 * 36, 90, 30);
    buttons.push_back (std::move (wide));
    ground.setSize (8 + 11 * 36, 8 + 5 * 36);
    return save (ground, 3.0f, dir.getChildFile ("icon-buttons.png"));
}
} // namespace

bool chromeSheets (const juce::File& dir)
{
    bool ok = headerSheets (dir);
    ok &= compareSheet (dir);
    ok &= presetSheet (dir);
    ok &= iconSheet (dir);
    return ok;
}
} // namespace solvane::gallery
