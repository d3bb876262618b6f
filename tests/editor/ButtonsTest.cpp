/*
 * Checks the editor's buttons by calling their mouse handlers directly and by reading single
 * pixels of their painted images. The painting tests set flags such as on, hover and open by hand
 * and paint again after each change. The latch tests work on a real parameter, with a Recorder
 * counting the gestures around each change. Sample points are derived from the controls' geometry,
 * so a change of layout or proportions means working them out again.
 */
#include "Fixtures.h"

#include "editor/FaceButtons.h"
#include "editor/LatchButton.h"
#include "editor/ProStrip.h"
#include "editor/ProSwitch.h"
#include "editor/Theme.h"

#include <cmath>

namespace solvane::tests
{

TEST (Buttons, ActOnAReleaseInsideWithAnyButton)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        int runs;
    };
    // The bounds are half open: on a control 28 wide, 27 is inside and 28 is outside. The point is
    // where the button is released; the press is at (5, 5) in each row.
    const Case cases[] = {
        { "inside, left button", { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1 },
        { "inside, right button", { 27, 27 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1 },
        { "top left corner", { 0, 0 }, {}, 1 },
        { "right edge is outside", { 28, 10 }, {}, 0 },
        { "below", { 10, 28 }, {}, 0 },
        { "left of it", { -1, 10 }, {}, 0 },
    };
    solvane::ui::GearButton gear;
    solvane::ui::PowerButton power;
    solvane::ui::ProStrip strip;
    solvane::ui::ProSwitch pro;
    // Going through the base class holds all four controls to the same rules, and the common size
    // lets them share one table.
    for (auto* c : std::initializer_list<solvane::ui::PressControl*> { &gear, &power, &strip, &pro })
    {
        c->setBounds (0, 0, 28, 28);
        int runs = 0;
        c->onClick = [&runs]
        { ++runs; };
        for (const auto& k : cases)
        {
            runs = 0;
            c->mouseUp (mouseAt (*c, k.at, { 5, 5 }, k.mods));
            EXPECT_EQ (runs, k.runs) << k.what;
        }
        // This also drops the reference to `runs`, which ends with this pass of the loop while the
        // control lives on.
        c->onClick = nullptr;
        c->mouseUp (mouseAt (*c, { 5, 5 }, { 5, 5 })); // no action installed: nothing happens
    }
}

// A click sets the parameter to the opposite of what the button shows, not of what the parameter
// holds. If the button shows off while the parameter is already on, the click leaves the parameter
// on and the button catches up, so the user gets what the picture promised.
TEST (LatchButton, TogglesFromTheStateItShows)
{
    struct Case
    {
        const char* what;
        bool shown, parameter;
        bool expected;
    };
    const Case cases[] = {
        { "off and off", false, false, true },
        { "stale: shows off, is on", false, true, true },
        { "on and on", true, true, false },
        { "stale: shows on, is off", true, false, false },
    };
    for (const auto& c : cases)
    {
        // The parameter is declared before the latch, which holds a plain pointer to it, and so
        // outlives it. Its starting value is set before the Recorder exists, so only the click is
        // recorded.
        auto param = makeFreeze();
        *param = c.parameter;
        Recorder rec (*param);
        solvane::ui::LatchButton latch (solvane::params::Handle (param.get()), "FREEZE");
        latch.setBounds (0, 0, 168, 138);
        latch.on = c.shown;
        latch.mouseUp (mouseAt (latch, { 80, 60 }, { 80, 60 }));
        EXPECT_EQ (param->get(), c.expected) << c.what;
        EXPECT_EQ (latch.on, c.expected) << c.what;
        // One begin and one end are expected even in the stale rows, where the value itself
        // doesn't change.
        EXPECT_EQ (rec.count ("begin"), 1) << c.what;
        EXPECT_EQ (rec.count ("end"), 1) << c.what;
    }
}

TEST (LatchButton, ReleaseOutsideOrNoParameterDoesNothing)
{
    auto param = makeFreeze();
    solvane::ui::LatchButton latch (solvane::params::Handle (param.get()), "FREEZE");
    latch.setBounds (0, 0, 168, 138);
    // Pressed inside at x = 80 but released at x = 200, beyond the width of 168.
    latch.mouseUp (mouseAt (latch, { 200, 60 }, { 80, 60 }));
    EXPECT_FALSE (param->get());

    // Without a parameter the lamp must not light either, as it would show a state that nothing
    // holds.
    solvane::ui::LatchButton inert (solvane::params::Handle(), "FREEZE");
    inert.setBounds (0, 0, 168, 138);
    inert.mouseUp (mouseAt (inert, { 80, 60 }, { 80, 60 }));
    EXPECT_FALSE (inert.on);
}

TEST (LatchButton, LampColours)
{
    auto param = makeFreeze();
    solvane::ui::LatchButton latch (solvane::params::Handle (param.get()), "FREEZE");
    latch.setBounds (0, 0, 168, 138);
    // inner box 164 x 134: lamp 112 across, its top at 22; body 0.76 of it.
    const float d = 112.0f, cx = 84.0f, cy = 22.0f + 56.0f;
    // Samples 33.6 pixels right of the centre, well within the body's radius of 0.38 * 112 =
    // 42.56.
    const auto body = [&]
    { return paintOf (latch).getPixelAt ((int) (cx + 0.3f * d), (int) cy); };
    struct Case
    {
        bool on, hover;
        juce::Colour colour;
    };
    for (const auto& c : { Case { false, false, solvane::theme::panelHi }, Case { true, false, solvane::theme::violet },
                           Case { true, true, solvane::theme::lilac } })
    {
        latch.on = c.on;
        latch.hover = c.hover;
        EXPECT_EQ (body(), c.colour) << c.on << c.hover;
    }
    // The glow reaches beyond the body only while on.
    latch.on = false;
    // 50.4 pixels from the centre lies outside the body but within the lamp's radius of 56, where
    // only the glow can leave colour.
    EXPECT_EQ (paintOf (latch).getPixelAt ((int) (cx + 0.45f * d), (int) cy).getAlpha(), 0);
    latch.on = true;
    EXPECT_GT (paintOf (latch).getPixelAt ((int) (cx + 0.45f * d), (int) cy).getAlpha(), 10);
}

TEST (ProStrip, HairlinesNeedRoomBesideTheGroup)
{
    const int word = solvane::ui::ProStrip::wordWidth();
    auto tracked = solvane::theme::capsLine ("PRO MODE", 12.0f, 0.16f);
    EXPECT_EQ (word, (int) std::ceil (tracked.getBoundingBox (0, -1, true).getWidth()));
    // The word plus 33 pixels for the rest of the group. The real word width is used because it
    // depends on the font.
    const int group = word + 33;

    struct Case
    {
        int width;
        bool lines;
    };
    // Each hairline keeps 14 pixels away from the group, so 28 spare pixels leave it no length,
    // while 30 leave one pixel on each side.
    const Case cases[] = {
        { group, false },
        { group + 20, false },
        { group + 27, false },
        { group + 28, false },
        { group + 30, true },
        { group + 100, true },
        { 1008, true },
    };
    for (const auto& c : cases)
    {
        const auto l = solvane::ui::proStripLayout (c.width, 22, word);
        EXPECT_EQ (! l.leftLine.isEmpty(), c.lines) << c.width;
        EXPECT_EQ (! l.rightLine.isEmpty(), c.lines) << c.width;
        // The group stays centred whatever the width.
        EXPECT_NEAR (l.left + l.group / 2.0f, c.width / 2.0f, 1.0f) << c.width;
        if (c.lines)
        {
            // A line one pixel thick in a strip 22 high starts at (22 - 1) / 2 = 10.5.
            EXPECT_EQ (l.leftLine, juce::Rectangle<float> (0.0f, 10.5f, (float) (l.left - 14), 1.0f));
            EXPECT_FLOAT_EQ (l.rightLine.getRight(), (float) c.width);
            EXPECT_FLOAT_EQ (l.rightLine.getX(), (float) (l.left + group + 14));
        }
    }
}

TEST (ProStrip, LampAndArrow)
{
    solvane::ui::ProStrip strip;
    strip.setBounds (0, 0, 1008, 22);
    // Taking the sample points from the strip's own layout keeps them on the lamp and the arrow
    // when the word's width changes.
    const auto l = solvane::ui::proStripLayout (1008, 22, solvane::ui::ProStrip::wordWidth());
    const int lx = (int) l.lampX, my = 11;

    EXPECT_EQ (paintOf (strip).getPixelAt (lx, my), juce::Colour (0xff4a4a56u));
    strip.on = true;
    const auto lit = paintOf (strip).getPixelAt (lx, my);
    EXPECT_GT (lit.getRed(), 250);
    EXPECT_GT (lit.getGreen(), 0x8a);                                  // brighter towards the highlight
    EXPECT_GT (paintOf (strip).getPixelAt (lx + 8, my).getAlpha(), 0); // the glow

    // Three pixels right of arrowX only the arrow's wide end leaves ink: above the middle while
    // closed, below it while open.
    const int ax = (int) l.arrowX;
    strip.open = false; // pointing down: wide at the top
    auto image = paintOf (strip);
    EXPECT_GT (image.getPixelAt (ax + 3, my - 2).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (ax + 3, my + 2).getAlpha(), 0);
    strip.open = true;
    image = paintOf (strip);
    EXPECT_EQ (image.getPixelAt (ax + 3, my - 3).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (ax + 3, my + 1).getAlpha(), 100);
}

TEST (ProSwitch, DotAndTextSitOnOppositeSides)
{
    solvane::ui::ProSwitch pro;
    pro.setBounds (0, 0, 64, 26);
    // r = (1.5, 1.5, 61, 23), k = 11.5; the dot's centre is k in from r's edge.
    struct Case
    {
        bool on;
        // The columns the text may use, with textTo itself excluded.
        int dotX, textFrom, textTo;
        juce::Colour dot;
    };
    // With r and k as above, the dot's centre is at 1.5 + 61 - 11.5 = 51 when on and at 1.5 + 11.5
    // = 13 when off.
    const Case cases[] = {
        { true, 51, 2, 40, juce::Colour (0xffff8a3du) },
        { false, 13, 24, 62, solvane::theme::violet },
    };
    for (const auto& c : cases)
    {
        pro.on = c.on;
        const auto image = paintOf (pro);
        EXPECT_TRUE (near (image.getPixelAt (c.dotX, 13), c.dot, 4)) << c.on;
        // The text's bright pixels lie only on the free side.
        int inside = 0, outside = 0;
        // Text is told from the dot by being bright and pale. The orange dot is just as bright,
        // but its saturation of about 0.76 rules it out.
        for (int y = 4; y < 22; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getBrightness() > 0.8f && p.getSaturation() < 0.5f)
                    (x >= c.textFrom && x < c.textTo ? inside : outside) += 1;
            }
        // Without this check a switch that draws no text at all would pass the next one.
        EXPECT_GT (inside, 10) << c.on;
        EXPECT_EQ (outside, 0) << c.on;
    }
}

TEST (PowerButton, LitWhileBypassIsOn)
{
    solvane::ui::PowerButton power;
    power.setBounds (0, 0, 28, 28);
    // R = 8.4: the arc's bottom at (14, 22.4), the glow out to 13.4.
    auto image = paintOf (power);
    // Alpha is forced to full because the arc's edge may cover the pixel only in part; the colour
    // alone is compared.
    EXPECT_TRUE (near (image.getPixelAt (14, 22).withAlpha ((juce::uint8) 255), juce::Colours::white, 4));
    // 11 pixels from the centre lies beyond the arc at 8.4 but inside the glow's reach of 13.4, so
    // it must be empty while off.
    EXPECT_EQ (image.getPixelAt (14 + 11, 14).getAlpha(), 0);

    power.on = true;
    image = paintOf (power);
    EXPECT_TRUE (near (image.getPixelAt (14, 22).withAlpha ((juce::uint8) 255), solvane::theme::orange, 8));
    // 0.16 * 255 is about 41. Hovering raises it to 56, or about 0.22.
    EXPECT_NEAR (image.getPixelAt (14 + 11, 14).getAlpha(), 41, 3); // the glow at 0.16
    power.hover = true;
    EXPECT_NEAR (paintOf (power).getPixelAt (14 + 11, 14).getAlpha(), 56, 3);
}

TEST (GearButton, RingWithAHole)
{
    solvane::ui::GearButton gear;
    gear.setBounds (0, 0, 28, 28);
    // R = 9.52: the hole's radius 3.05, the ring from there to 6.85, teeth beyond.
    auto image = paintOf (gear);
    EXPECT_EQ (image.getPixelAt (14, 14).getAlpha(), 0);
    // The pixel at (14, 9) is about 5 from the centre, so it falls on the ring, between the hole
    // and the teeth.
    EXPECT_TRUE (near (image.getPixelAt (14, 9), solvane::theme::textDim, 4));
    gear.hover = true;
    EXPECT_TRUE (near (paintOf (gear).getPixelAt (14, 9), solvane::theme::text, 4));
    // Asks the shape itself, which shows that the hole is cut out of the path and not painted over
    // it.
    const auto path = solvane::ui::gearPath ({ 0, 0, 28, 28 });
    EXPECT_FALSE (path.contains (14.0f, 14.0f));
    EXPECT_TRUE (path.contains (14.0f, 9.0f));
}
} // namespace solvane::tests
