// Paints the face's controls and the brand lockup into PNG sheets, so that a person can look
// at them without starting the application.
//   solvane_gallery <out-dir>
#include "appkit/Brand.h"
#include "appkit/BrandFonts.h"
#include "appkit/BrandMark.h"
#include "appkit/Lockup.h"
#include "appkit/MenuLook.h"
#include "appkit/Tracked.h"
#include "editor/FaceButtons.h"
#include "editor/Knob.h"
#include "editor/LatchButton.h"
#include "editor/ProStrip.h"
#include "editor/ProSwitch.h"
#include "editor/Theme.h"
#include "tests/support/MouseEvents.h"
#include "tools/gallery/AboutSheets.h"
#include "tools/gallery/ChromeSheets.h"
#include "tools/render/TreeOwner.h"
#include "update/Card.h"

#include <iostream>

namespace
{
namespace theme = solvane::theme;
using namespace tarnwick::appkit;
using solvane::gallery::save;
using solvane::gallery::Sheet;

// Gives null for an unknown id or a parameter of another type. Callers use the result unchecked,
// so the ids in the tables below must exist in the tree.
juce::RangedAudioParameter* param (solvane::render::TreeOwner& owner, const char* id)
{
    return dynamic_cast<juce::RangedAudioParameter*> (owner.tree.getParameter (id));
}

void setReal (juce::RangedAudioParameter* p, float real)
{
    // The host call takes a normalised value, so the real one is converted through the parameter's
    // own range first.
    p->setValueNotifyingHost (p->convertTo0to1 (real));
}

struct KnobSpec
{
    const char* id;
    const char* label;
    // Above 0 the knob is stepped and knobSheet treats it as an interval choice; 0 makes it
    // continuous.
    int steps;
    float value; // real value to show
};

// One row of knobs, as shown and as hovered.
bool knobSheet (solvane::render::TreeOwner& owner, const std::vector<KnobSpec>& specs, solvane::ui::Knob::Look look,
                int w, int h, const juce::File& file)
{
    Sheet sheet (solvane::kGround);
    std::vector<std::unique_ptr<solvane::ui::Knob>> knobs;
    // Both rows are bound to the same parameters and set them to the same values, so the second
    // differs by its hover alone.
    for (int row = 0; row < 2; ++row)
        for (size_t i = 0; i < specs.size(); ++i)
        {
            const auto& s = specs[i];
            auto* p = param (owner, s.id);
            setReal (p, s.value);
            auto k = std::make_unique<solvane::ui::Knob> (solvane::params::Handle (p), look, s.label, s.steps);
            if (s.steps > 0)
            {
                const bool b = juce::String (s.id) == "voiceb";
                const auto& table = b ? solvane::params::kIntervalsB : solvane::params::kIntervalsA;
                // p is copied into the lambda, and table refers to one of the lasting tables in
                // solvane::params, so the knob can call this after the loop body has ended. The
                // value is rounded because a trip through 0 to 1 may bring 1.0 back as 0.9999,
                // which a plain cast would turn into index 0.
                k->ink = [p, &table]
                { return theme::intervalInk (table[(size_t) juce::roundToInt (p->convertFrom0to1 (p->getValue()))]); };
                // These words are fixed and do not follow the parameter; voice B keeps the knob's
                // own wording.
                if (! b)
                    k->valueWords = []
                    { return juce::String ("fifth up"); };
            }
            // Called by hand, so the hovered look needs no real pointer.
            if (row == 1)
                k->mouseEnter (solvane::tests::mouseAt (*k, {}));
            sheet.place (*k, (int) i * w, row * h, w, h);
            knobs.push_back (std::move (k));
        }
    // Five knobs of 168 by 138 make a sheet of 840 by 276 before scaling.
    sheet.setSize ((int) specs.size() * w, 2 * h);
    return save (sheet, 2.0f, file);
}

// The two-line brand block next to the mark, as the header sets it.
struct LockupView : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff0e1014u));
        // The mark gets a square as high as the view with a margin of 8 on each side: at a height
        // of 50 it is fitted into 34 by 34.
        const float size = (float) getHeight();
        if (auto* mark = brand::pelloMarkIn (juce::Colours::white))
            mark->drawWithin (g, { 8.0f, 8.0f, size - 16.0f, size - 16.0f }, juce::RectanglePlacement::centred, 1.0f);

        // Built from pointer and length, so the card's text does not have to end in a zero.
        const juce::String brandText = juce::String (solvane::kCard.brand.data(), solvane::kCard.brand.size()).toUpperCase();
        const juce::String nameText = juce::String (solvane::kCard.name.data(), solvane::kCard.name.size()).toUpperCase();
        // Everything is measured at a height of 100, which is also passed as refHeight. lockup()
        // then works out the real heights from these proportions, and ascent and descent are
        // divided by 100 to become fractions of the font height.
        const auto font = brand::wordmarkFont (100.0f);
        chrome::LockupRequest q;
        q.size = size;
        q.scale = 0.2f;
        q.refHeight = 100.0f;
        q.brandInk = inkOf (font, brandText, 0.06f);
        q.nameInk = inkOf (font, nameText, 0.06f);
        q.ascender = font.getAscent() / 100.0f;
        q.descender = font.getDescent() / 100.0f;
        q.gap = 0.35f;
        q.nameScaleMax = 1.6f;
        const auto l = chrome::lockup (q);
        // Without a valid layout the mark stands alone on its ground.
        if (! l.valid)
            return;

        const float x = size + 4.0f;
        g.setColour (chrome::kMakerInk);
        drawAt (g, brandText, brand::wordmarkFont (l.brandHeight), x, l.brandBaseline);
        g.setColour (juce::Colours::white);
        drawAt (g, nameText, brand::wordmarkFont (l.nameHeight), x, l.nameBaseline);
    }

    // Measures the drawn outline and not the font's advance widths. Y grows downwards from the
    // baseline, so bounds from -70 to 2 give 70 above and 2 below; text that ends above the
    // baseline gives 0 below, never a negative depth.
    static chrome::InkExtent inkOf (const juce::Font& font, const juce::String& text, float tracking)
    {
        auto line = chrome::trackedLine (font, text, tracking);
        juce::Path path;
        line.createPath (path);
        const auto b = path.getBounds();
        return { b.getWidth(), -b.getY(), juce::jmax (0.0f, b.getBottom()) };
    }

    static void drawAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float baseline)
    {
        // The tracking must equal the 0.06 passed to inkOf, or the drawn widths would not match
        // those the lockup was worked out from.
        auto line = chrome::trackedLine (font, text, 0.06f);
        juce::Path path;
        line.createPath (path);
        const auto ink = path.getBounds();
        // Moves all the glyphs (-1 means up to the end) so that the ink itself, without the first
        // letter's side bearing, starts at x. If the ink begins 3 units in and x is 54, the line
        // moves by 51. Both lines of the lockup thus share one left edge.
        line.moveRangeOfGlyphs (0, -1, x - ink.getX(), baseline);
        line.draw (g);
    }
};

struct MarkView : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff0e1014u));
        const juce::Colour tints[] = { juce::Colours::white, brand::violet, brand::orange, juce::Colour (0xff999999u) };
        float x = 8.0f;
        for (auto tint : tints)
        {
            if (auto* mark = brand::pelloMarkIn (tint))
            {
                mark->drawWithin (g, { x, 8.0f, 39.0f, 39.0f }, juce::RectanglePlacement::centred, 1.0f);
                mark->drawWithin (g, { x, 56.0f, 128.0f, 128.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
            // Advances even when a mark is missing, so the other tints keep their columns. The
            // fourth column starts at 428 and its large mark ends at 556, inside the view's 560.
            x += 140.0f;
        }
    }
};

// A popup menu as the header's menu look draws it, with the editor's colours.
struct MenuView : juce::Component
{
    // theme() calls the static function below, while theme:: still means the namespace, because
    // name lookup before :: passes over functions. It has to be static, as it runs before look has
    // been built.
    MenuView()
        : look (theme(), { theme::panelHi, theme::text, theme::textDim, theme::violet.withAlpha (0.35f), juce::Colours::white })
    {
    }

    static chrome::ChromeTheme theme()
    {
        chrome::ChromeTheme t;
        t.face = brand::wordmarkTypeface();
        t.tracking = 0.06f;
        return t;
    }

    // Calls the look's drawing methods directly, top to bottom, so no popup window has to be
    // opened. y carries the running position: 4, then 28 after the heading, and 124 after four
    // items of 22 and a separator of 8, within the view's 140.
    void paint (juce::Graphics& g) override
    {
        look.drawPopupMenuBackground (g, getWidth(), getHeight());
        int y = 4;
        look.drawPopupMenuSectionHeader (g, { 0, y, getWidth(), 24 }, "INPUTS");
        y += 24;
        struct Item
        {
            const char* text;
            bool highlighted, ticked, separator;
        };
        for (const auto& item : { Item { "Input 1", false, false, false }, Item { "Inputs 1 + 2", true, false, false },
                                  Item { "Stereo 1 / 2", false, true, false }, Item { "", false, false, true },
                                  Item { "Audio settings...", false, false, false } })
        {
            const int h = item.separator ? 8 : 22;
            look.drawPopupMenuItem (g, { 0, y, getWidth(), h }, item.separator, true, item.highlighted, item.ticked,
                                    false, item.text, {}, nullptr, nullptr);
            y += h;
        }
    }

    chrome::MenuLook look;
};

struct CaptionView : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (solvane::kGround);
        g.setColour (theme::text);
        const juce::String words[] = { "INTERVAL", "AMOUNT", "PRO MODE", "FREEZE" };
        float y = 4.0f;
        // Three text heights by three justifications give nine boxes, each outlined so that the
        // caps can be judged against its edges.
        for (float height : { 10.5f, 12.0f, 12.5f })
            for (auto j : { juce::Justification::left, juce::Justification::centred, juce::Justification::right })
            {
                g.setColour (theme::line);
                g.drawRect (juce::Rectangle<float> (4.0f, y, 292.0f, 20.0f), 1.0f);
                g.setColour (theme::text);
                // The word is picked from the row's position: y of 4, 28, 52 and 76 give 0 to 3,
                // and 100 wraps round to 0. The row step must stay 24 for this to hold.
                theme::drawCaps (g, words[(int) (y / 24.0f) % 4], { 4.0f, y, 292.0f, 20.0f }, height, 0.12f, j);
                y += 24.0f;
            }
        g.setFont (brand::textFont (15.0f));
        g.drawText ("4.0 s  8.9 kHz  +3.0 dB  60 %  Octave up", juce::Rectangle<int> (4, (int) y, 292, 22),
                    juce::Justification::centred);
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: solvane_gallery <out-dir>\n";
        return 2;
    }
    // Has to come before any component is made and to outlive them all, so it is the first object
    // in main.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! dir.createDirectory())
    {
        std::cerr << "cannot create " << dir.getFullPathName() << "\n";
        return 1;
    }

    solvane::render::TreeOwner owner;
    // Each result is added with &=, so one failed sheet does not stop the rest but still turns the
    // exit code into 1.
    bool ok = true;

    ok &= knobSheet (owner,
                     { { "interval", "Interval", 6, 1.0f }, { "amount", "Amount", 0, 0.6f }, { "decay", "Decay", 0, 4.0f }, { "tone", "Tone", 0, 8890.0f }, { "mix", "Mix", 0, 35.0f } },
                     solvane::ui::Knob::large, 168, 138, dir.getChildFile ("knobs-first-row.png"));
    ok &= knobSheet (owner,
                     { { "voiceb", "Voice B", 6, 3.0f }, { "voiceblevel", "B level", 0, -6.0f }, { "predelay", "Pre-delay", 0, 40.0f }, { "bloom", "Bloom", 0, 120.0f }, { "mod", "Mod", 0, 100.0f }, { "density", "Density", 0, 100.0f }, { "lowcut", "Low cut", 0, 200.0f }, { "duck", "Duck", 0, 0.0f }, { "output", "Output", 0, 0.0f } },
                     solvane::ui::Knob::compact, 112, 82, dir.getChildFile ("knobs-second-row.png"));

    {
        // A continuous knob with its value editor open over the value line.
        Sheet sheet (solvane::kGround);
        solvane::ui::Knob mix (solvane::params::Handle (param (owner, "mix")), solvane::ui::Knob::large, "Mix", 0);
        sheet.place (mix, 0, 0, 168, 138);
        sheet.setSize (168, 138);
        // The point lies in the middle across and 12 above the bottom edge of the 168 by 138 knob,
        // on its value line, where a press opens the editor.
        mix.mouseDown (solvane::tests::mouseAt (mix, { 84.0f, 126.0f }));
        ok &= save (sheet, 2.0f, dir.getChildFile ("knob-typing.png"));
    }
    {
        Sheet sheet (solvane::kGround);
        auto* freeze = param (owner, "freeze");
        solvane::ui::LatchButton off (solvane::params::Handle (freeze), "FREEZE"), hover (solvane::params::Handle (freeze), "FREEZE"),
            on (solvane::params::Handle (freeze), "FREEZE"), onHover (solvane::params::Handle (freeze), "FREEZE");
        // All four buttons share one parameter, so their differing looks are set through the
        // fields and not through its value.
        hover.hover = onHover.hover = true;
        on.on = onHover.on = true;
        int x = 0;
        for (auto* l : { &off, &hover, &on, &onHover })
        {
            sheet.place (*l, x, 0, 168, 138);
            x += 168;
        }
        sheet.setSize (x, 138);
        ok &= save (sheet, 2.0f, dir.getChildFile ("latch.png"));
    }
    {
        Sheet sheet (solvane::kGround);
        solvane::ui::ProStrip strips[5];
        strips[1].on = true;
        strips[2].open = true;
        strips[3].on = strips[3].open = strips[3].hover = true;
        // The last strip is cut down to little more than its words, to show the narrow layout; the
        // other four have the full width and differ in state.
        const int widths[] = { 1008, 1008, 1008, 1008, solvane::ui::ProStrip::wordWidth() + 33 + 20 };
        for (int i = 0; i < 5; ++i)
            sheet.place (strips[i], 0, i * 26, widths[i], 22);
        sheet.setSize (1008, 5 * 26);
        ok &= save (sheet, 2.0f, dir.getChildFile ("pro-strip.png"));
    }
    {
        Sheet sheet (solvane::kGround);
        solvane::ui::ProSwitch switches[4];
        solvane::ui::GearButton gears[2];
        solvane::ui::PowerButton powers[4];
        // Switches and power buttons share one pattern: 0 is plain, 1 hovered, 2 on, and 3 both on
        // and hovered.
        switches[1].hover = switches[3].hover = true;
        switches[2].on = switches[3].on = true;
        gears[1].hover = true;
        powers[1].hover = powers[3].hover = true;
        powers[2].on = powers[3].on = true;
        for (int i = 0; i < 4; ++i)
            sheet.place (switches[i], 8 + i * 72, 8, 64, 26);
        for (int i = 0; i < 2; ++i)
            sheet.place (gears[i], 8 + i * 36, 44, 28, 28);
        // Starts at 80, just past the second gear, which ends at 72, so gears and power buttons
        // share a row.
        for (int i = 0; i < 4; ++i)
            sheet.place (powers[i], 80 + i * 36, 44, 28, 28);
        sheet.setSize (304, 80);
        ok &= save (sheet, 3.0f, dir.getChildFile ("switch-and-buttons.png"));
    }
    {
        LockupView lockup;
        MarkView marks;
        MenuView menu;
        CaptionView captions;
        struct View
        {
            juce::Component& view;
            int w, h;
            float scale;
            const char* file;
        };
        // These views paint their own background, so they are saved without a Sheet. Each needs
        // its size set first, as their paint methods lay things out from fixed positions or from
        // the current width and height.
        for (const auto& v : { View { lockup, 260, 50, 3.0f, "lockup.png" }, View { marks, 560, 192, 1.0f, "mark.png" },
                               View { menu, 220, 140, 2.0f, "menu.png" }, View { captions, 300, 250, 2.0f, "captions.png" } })
        {
            v.view.setSize (v.w, v.h);
            ok &= save (v.view, v.scale, dir.getChildFile (v.file));
        }
    }
    ok &= solvane::gallery::chromeSheets (dir);
    ok &= solvane::gallery::aboutSheets (dir);
    return ok ? 0 : 1;
}
