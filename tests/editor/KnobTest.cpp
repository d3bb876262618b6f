/*
 * Drives a Knob by calling its mouse handlers directly and checks the parameter's value, the
 * recorded gestures, the view state and the painted pixels. The KnobMaths tests pin the layout,
 * angle and step formulas first, and the later tests rely on those numbers. Most tests take a Rig,
 * which ties a parameter, a Recorder and a Knob together, and send it a press, moves and a release
 * through Drag. Values are normalised to 0..1 unless read with param->get(), which gives percent.
 */
#include "Fixtures.h"

#include "editor/Knob.h"
#include "editor/KnobMaths.h"
#include "editor/Theme.h"

namespace solvane::tests
{
using solvane::ui::Knob;
namespace km = solvane::ui::knobmaths;

namespace
{
const juce::Point<float> kPress { 84.0f, 60.0f }; // on the dial of a 168 x 138 knob

// Distances are in pixels from the press, not from the last move, and negative is up. A change to
// mods reaches the knob with the next event sent.
struct Drag
{
    Knob& knob;
    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    void down() { knob.mouseDown (mouseAt (knob, kPress, kPress, mods)); }
    void to (float dy) { knob.mouseDrag (mouseAt (knob, kPress.translated (0.0f, dy), kPress, mods)); }
    void up (float dy) { knob.mouseUp (mouseAt (knob, kPress.translated (0.0f, dy), kPress, mods)); }
};

float valueOf (const Knob& k) { return k.parameter()->getValue(); }

// A knob on its own parameter in the look's usual cell, with a recorder of what the parameter
// and the gesture hook hear.
template<typename Param>
struct Rig
{
    // The knob's handle comes from rec, and rec listens to param, so both must exist before the
    // knob is built. Members are built in the order they are declared, whatever the order written
    // here.
    Rig (std::unique_ptr<Param> p, Knob::Look look, int steps)
        : param (std::move (p)),
          knob (rec.handle(), look, {}, steps)
    {
        knob.setBounds (look == Knob::large ? juce::Rectangle<int> (0, 0, 168, 138) : juce::Rectangle<int> (0, 0, 112, 82));
    }

    // Keep this order: destruction runs backwards, so the knob can still close a gesture through
    // rec, and rec can still leave param's listener list.
    std::unique_ptr<Param> param;
    Recorder rec { *param };
    Knob knob;
};

// The braces build the Rig directly in the caller's variable. It must not be moved, because the
// hook inside the knob points at rec. Zero steps means a continuous knob.
Rig<juce::AudioParameterFloat> mixKnob (Knob::Look look = Knob::large) { return { makeMix(), look, 0 }; }
Rig<juce::AudioParameterChoice> intervalKnob (Knob::Look look = Knob::large) { return { makeInterval(), look, 6 }; }

// What the editor's Return and Escape keys end in: the command message that JUCE 7's text
// editor posts to itself for them, delivered at once.
void deliver (juce::TextEditor& ed, int message) { static_cast<juce::Component&> (ed).handleCommandMessage (message); }
void pressReturn (juce::TextEditor& ed) { deliver (ed, 0x10003002); }
void pressEscape (juce::TextEditor& ed) { deliver (ed, 0x10003003); }
} // namespace

TEST (KnobMaths, Geometry)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<float> bounds;
        int look;
        float d, cx, cy;
        juce::Rectangle<float> caption, value;
    };
    // The diameter is 0.94 of the smaller of the width and the height left between the two text
    // strips. Large: 138 - 20 - 22 = 96, times 0.94 is 90.24; in the narrow cell the width of 40
    // gives 37.6. The value strip sits on the bottom edge and the centre is halfway down the free
    // height. Once nothing is left, the diameter is 0 and the centre rests on the caption's lower
    // edge.
    const Case cases[] = {
        { "large cell", { 0, 0, 168, 138 }, 0, 90.24f, 84.0f, 20.0f + 48.0f, { 0, 0, 168, 20 }, { 0, 116, 168, 22 } },
        { "compact cell", { 0, 0, 112, 82 }, 1, 43.24f, 56.0f, 17.0f + 23.0f, { 0, 0, 112, 17 }, { 0, 63, 112, 19 } },
        { "any other look is compact", { 0, 0, 112, 82 }, 7, 43.24f, 56.0f, 40.0f, { 0, 0, 112, 17 }, { 0, 63, 112, 19 } },
        { "narrow: the width decides", { 10, 5, 40, 138 }, 0, 37.6f, 30.0f, 5.0f + 20.0f + 48.0f, { 10, 5, 40, 20 }, { 10, 121, 40, 22 } },
        { "just the two lines: no dial", { 0, 0, 100, 42 }, 0, 0.0f, 50.0f, 20.0f, { 0, 0, 100, 20 }, { 0, 20, 100, 22 } },
        { "shorter: the texts overlap", { 0, 0, 100, 30 }, 0, 0.0f, 50.0f, 20.0f, { 0, 0, 100, 20 }, { 0, 8, 100, 22 } },
        { "tiny", { 0, 0, 100, 12 }, 0, 0.0f, 50.0f, 12.0f, { 0, 0, 100, 12 }, { 0, 0, 100, 12 } },
    };
    for (const auto& c : cases)
    {
        const auto g = km::geometry (c.bounds, c.look);
        EXPECT_NEAR (g.d, c.d, 1e-3f) << c.what;
        EXPECT_GE (g.d, 0.0f) << c.what;
        EXPECT_NEAR (g.cx, c.cx, 1e-3f) << c.what;
        EXPECT_NEAR (g.cy, c.cy, 1e-3f) << c.what;
        EXPECT_EQ (g.captionStrip, c.caption) << c.what;
        EXPECT_EQ (g.valueStrip, c.value) << c.what;
    }
}

TEST (KnobMaths, AnglesDetentsAndSteps)
{
    // The sweep is 270 degrees, from -135 to +135 with zero at twelve o'clock.
    EXPECT_FLOAT_EQ (km::angleFor (0.0f), -2.3561945f);
    EXPECT_FLOAT_EQ (km::angleFor (1.0f), 2.3561945f);
    const auto top = km::pointAt (10.0f, 10.0f, 5.0f, 0.0f);
    EXPECT_NEAR (top.x, 10.0f, 1e-6f);
    EXPECT_NEAR (top.y, 5.0f, 1e-6f); // twelve o'clock is up
    const auto right = km::pointAt (10.0f, 10.0f, 5.0f, juce::MathConstants<float>::halfPi);
    EXPECT_NEAR (right.x, 15.0f, 1e-5f); // clockwise

    struct Case
    {
        float v;
        int detent;
    };
    // Six detents have five gaps, so v is multiplied by 5 and rounded: 0.3 gives 1.5 and goes to
    // 2, while 0.1 gives 0.5 and goes to 0.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.1f, 0 }, Case { 0.3f, 2 }, Case { 0.5f, 2 } /* 2.5: ties to even */,
                           Case { 0.7f, 4 } /* 3.5 */, Case { 0.9f, 4 } /* 4.5 */, Case { 1.0f, 5 } })
        EXPECT_EQ (km::detent (c.v, 6), c.detent) << c.v;

    // Arguments are the step count and the look. A step count takes precedence; only a continuous
    // knob has a distance that depends on its look.
    EXPECT_FLOAT_EQ (km::dragRange (6, 0), 150.0f);
    EXPECT_FLOAT_EQ (km::dragRange (0, 0), 220.0f);
    EXPECT_FLOAT_EQ (km::dragRange (0, 1), 170.0f);
    // A stepped knob moves one whole detent, 1 / 5, and ignores the fine flag; a continuous one
    // moves ten times less when fine.
    EXPECT_FLOAT_EQ (km::wheelStep (6, false), 0.2f);
    EXPECT_FLOAT_EQ (km::wheelStep (6, true), 0.2f);
    EXPECT_FLOAT_EQ (km::wheelStep (0, false), 0.02f);
    EXPECT_FLOAT_EQ (km::wheelStep (0, true), 0.002f);
    EXPECT_EQ (km::wheelDirection (0.3f, false), 1);
    EXPECT_EQ (km::wheelDirection (-0.01f, false), -1);
    EXPECT_EQ (km::wheelDirection (0.3f, true), -1);
    EXPECT_EQ (km::wheelDirection (0.0f, true), 0);
}

TEST (Knob, DragMovesByTheLooksDistanceAndIsOneGesture)
{
    struct Case
    {
        const char* what;
        Knob::Look look;
        bool shift;
        float dy, expected; // from 0.35
    };
    // A full sweep takes 220 px on the large look and 170 px on the compact one, so 44 px on large
    // is 0.2. Shift divides the movement by ten: 22 / 2200 = 0.01.
    const Case cases[] = {
        { "large: 22 px up is a tenth", Knob::large, false, -22.0f, 0.45f },
        { "large: down lowers", Knob::large, false, 44.0f, 0.15f },
        { "compact: 17 px is a tenth", Knob::compact, false, -17.0f, 0.45f },
        { "fine: a tenth as fast", Knob::large, true, -22.0f, 0.36f },
        { "pinned at the top", Knob::large, false, -500.0f, 1.0f },
        { "pinned at the bottom", Knob::large, false, 500.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto rig = mixKnob (c.look);
        auto& [param, rec, knob] = rig;
        // Gives the compact rows the large cell as well, so the distance is shown to depend on the
        // look and not on the size.
        knob.setBounds (0, 0, 168, 138);
        Drag drag { knob, c.shift ? withShift() : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) };
        drag.down();
        EXPECT_TRUE (knob.view().dragging);
        // Two moves show that the distance is not added up twice: for -22 px, adding 11 and then
        // 22 would end at 0.5 instead of 0.45.
        drag.to (c.dy / 2.0f);
        drag.to (c.dy);
        EXPECT_NEAR (valueOf (knob), c.expected, 1e-5f) << c.what;
        drag.up (c.dy);
        EXPECT_FALSE (knob.view().dragging);
        EXPECT_EQ (rec.count ("begin"), 1) << c.what;
        EXPECT_EQ (rec.count ("end"), 1) << c.what;
        EXPECT_EQ (rec.log.front(), "hook+ Mix");
        EXPECT_EQ (rec.log.back(), "hook- ");
    }
}

TEST (Knob, DraggingBackFromBeyondTheEndMovesAtOnce)
{
    auto rig = mixKnob (Knob::compact);
    auto& [param, rec, knob] = rig;
    param->setValueNotifyingHost (0.5f);
    Drag drag { knob };
    drag.down();
    drag.to (-170.0f);
    EXPECT_FLOAT_EQ (valueOf (knob), 1.0f);
    drag.to (-300.0f);
    EXPECT_FLOAT_EQ (valueOf (knob), 1.0f);
    drag.to (-68.0f); // 0.5 + 0.4: no dead zone on the way back
    EXPECT_NEAR (valueOf (knob), 0.9f, 1e-5f);
    drag.up (-68.0f);
}

TEST (Knob, ShiftInMidDragReanchorsWithoutAJump)
{
    auto rig = mixKnob();
    auto& knob = rig.knob;
    Drag drag { knob };
    drag.down();
    drag.to (-44.0f);
    EXPECT_NEAR (valueOf (knob), 0.55f, 1e-5f);

    // The anchor has to move to the current place and value when the speed changes. Measured from
    // the press at the fine speed, 44 px would give 0.35 + 0.02 = 0.37, a jump down from 0.55.
    drag.mods = withShift();
    drag.to (-44.0f); // shift pressed: the same place keeps the same value
    EXPECT_NEAR (valueOf (knob), 0.55f, 1e-5f);
    EXPECT_TRUE (knob.view().fine);
    drag.to (-66.0f); // 22 px more, fine
    EXPECT_NEAR (valueOf (knob), 0.56f, 1e-5f);

    // The same holds on release: from the original press, 66 px at full speed would give 0.65.
    // From the new anchor the value stays at 0.56, and the next 22 px add 0.1.
    drag.mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    drag.to (-66.0f); // released: no jump either
    EXPECT_NEAR (valueOf (knob), 0.56f, 1e-5f);
    drag.to (-88.0f);
    EXPECT_NEAR (valueOf (knob), 0.66f, 1e-5f);
    drag.up (-88.0f);
}

TEST (Knob, SteppedKnobNeeds150PixelsAndAFifthPerNotch)
{
    auto rig = intervalKnob();
    auto& knob = rig.knob;
    Drag drag { knob };
    drag.down();
    // 90 / 150 = 0.6, which is the third of five steps exactly.
    drag.to (-90.0f);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.6f); // three detents
    drag.to (-150.0f);
    EXPECT_FLOAT_EQ (valueOf (knob), 1.0f);
    drag.up (-150.0f);

    // Only the sign of the wheel movement counts: -0.1 still takes one whole step, from 1.0 to
    // 0.8.
    knob.mouseWheelMove (mouseAt (knob, kPress, kPress), wheel (-0.1f));
    EXPECT_FLOAT_EQ (valueOf (knob), 0.8f);
    // A press on the value line of a stepped knob drags; it never types.
    const juce::Point<float> onValueLine { 84.0f, 130.0f };
    knob.mouseDown (mouseAt (knob, onValueLine, onValueLine));
    EXPECT_TRUE (knob.view().dragging);
    EXPECT_EQ (knob.valueEditor(), nullptr);
    knob.mouseUp (mouseAt (knob, onValueLine, onValueLine));
}

TEST (Knob, WheelStepsAreWholeGestures)
{
    struct Case
    {
        const char* what;
        float deltaY;
        bool reversed, shift;
        float expected; // from 0.35
    };
    // The first two rows differ in size as well as sign, yet both move by 0.02. A zero movement
    // must not even open a gesture, or the host would hear an edit that changes nothing.
    const Case cases[] = {
        { "up", 0.25f, false, false, 0.37f },
        { "down", -0.5f, false, false, 0.33f },
        { "reversed", 0.25f, true, false, 0.33f },
        { "fine", 0.25f, false, true, 0.352f },
        { "no movement", 0.0f, false, false, 0.35f },
    };
    for (const auto& c : cases)
    {
        auto rig = mixKnob();
        auto& [param, rec, knob] = rig;
        const auto mods = c.shift ? withShift() : juce::ModifierKeys();
        knob.mouseWheelMove (mouseAt (knob, kPress, kPress, mods), wheel (c.deltaY, c.reversed));
        EXPECT_NEAR (valueOf (knob), c.expected, 1e-5f) << c.what;
        const int gestures = c.deltaY == 0.0f ? 0 : 1;
        EXPECT_EQ (rec.count ("begin"), gestures) << c.what;
        EXPECT_EQ (rec.count ("end"), gestures) << c.what;
    }
}

TEST (Knob, DoubleClickResetsToTheDefault)
{
    auto rig = mixKnob();
    auto& [param, rec, knob] = rig;
    param->setValueNotifyingHost (0.9f);
    // Setting 0.9 has already logged a "value"; clearing leaves only what the double click causes.
    rec.log.clear();
    knob.mouseDoubleClick (mouseAt (knob, kPress, kPress, {}, 2));
    EXPECT_FLOAT_EQ (param->get(), 35.0f);
    EXPECT_EQ (rec.log, (std::vector<std::string> { "hook+ Mix", "begin", "value", "end", "hook- " }));
}

TEST (Knob, ValueLineOpensTheEditorUnlessItIsAMenuClick)
{
    // The value strip of the large cell covers y from 116 to 138, so 125 falls on it.
    const juce::Point<float> onValueLine { 84.0f, 125.0f };
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool editor;
    };
    const Case cases[] = {
        { "left button", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), true },
        { "right button", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false },
        { "control key", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), false },
    };
    for (const auto& c : cases)
    {
        auto rig = mixKnob();
        auto& [param, rec, knob] = rig;
        knob.mouseDown (mouseAt (knob, onValueLine, onValueLine, c.mods));
        EXPECT_EQ (knob.valueEditor() != nullptr, c.editor) << c.what;
        // A press that opens no editor starts a drag instead, even on the value line.
        EXPECT_EQ (knob.view().dragging, ! c.editor) << c.what;
        if (c.editor)
        {
            EXPECT_EQ (knob.valueEditor()->getText(), "35 %");
            // The value strip { 0, 116, 168, 22 } drawn in by 2 px at the sides and 1 px above and
            // below.
            EXPECT_EQ (knob.valueEditor()->getBounds(), juce::Rectangle<int> (2, 117, 164, 20));
            EXPECT_TRUE (rec.log.empty());
            // No reset while typing.
            knob.mouseDoubleClick (mouseAt (knob, kPress, kPress, {}, 2));
            EXPECT_FLOAT_EQ (param->get(), 35.0f);
        }
        knob.mouseUp (mouseAt (knob, onValueLine, onValueLine, c.mods));
    }
}

TEST (Knob, TypedValues)
{
    struct Case
    {
        const char* typed;
        float expected;
        int gestures;
    };
    // Text without a digit becomes not-a-number in makeMix's parser, and such a value must not
    // reach the parameter or open a gesture.
    const Case cases[] = {
        { "72", 72.0f, 1 },
        { " 12.4 % ", 12.4f, 1 },
        { "250", 100.0f, 1 }, // the range limits it
        { "loud", 35.0f, 0 }, // no number: unchanged
        { "   ", 35.0f, 0 },  // nothing typed: unchanged
    };
    for (const auto& c : cases)
    {
        auto rig = mixKnob();
        auto& [param, rec, knob] = rig;
        const juce::Point<float> onValueLine { 84.0f, 125.0f };
        knob.mouseDown (mouseAt (knob, onValueLine, onValueLine));
        auto* ed = knob.valueEditor();
        ASSERT_NE (ed, nullptr);
        // The false keeps the editor from announcing the change, so only Return commits the text.
        ed->setText (c.typed, false);
        pressReturn (*ed);
        EXPECT_EQ (knob.valueEditor(), nullptr) << c.typed; // closed, deleted later
        EXPECT_NEAR (param->get(), c.expected, 1e-4f) << c.typed;
        EXPECT_EQ (rec.count ("begin"), c.gestures) << c.typed;
        // The view is up to date without a call to refresh(); after 12.4 both sides read "12 %".
        EXPECT_EQ (knob.view().shownText, param->getCurrentValueAsText()) << c.typed;
    }
}

TEST (Knob, EscapeClosesTheEditorWithoutAChange)
{
    auto rig = mixKnob();
    auto& [param, rec, knob] = rig;
    knob.mouseDown (mouseAt (knob, { 84, 125 }, { 84, 125 }));
    ASSERT_NE (knob.valueEditor(), nullptr);
    knob.valueEditor()->setText ("90", false);
    pressEscape (*knob.valueEditor());
    EXPECT_EQ (knob.valueEditor(), nullptr);
    EXPECT_FLOAT_EQ (param->get(), 35.0f);
}

// Closing happens inside a call on the editor itself, so deleting it there would destroy an object
// still in use. The deletion waits for the message loop, and by then a second editor may be open,
// which the late call must leave alone.
TEST (Knob, AClosedEditorIsDeletedLaterAndNeverTakesANewerOne)
{
    auto rig = mixKnob();
    auto& knob = rig.knob;
    const juce::Point<float> onValueLine { 84.0f, 125.0f };
    knob.mouseDown (mouseAt (knob, onValueLine, onValueLine));
    pressEscape (*knob.valueEditor());
    EXPECT_EQ (knob.getNumChildComponents(), 1); // still there, hidden, until the call runs
    knob.mouseDown (mouseAt (knob, onValueLine, onValueLine));
    auto* reopened = knob.valueEditor();
    ASSERT_NE (reopened, nullptr);

    // Runs the pending deletion of the first editor; the one child left must be the second.
    pump();
    EXPECT_EQ (knob.valueEditor(), reopened);
    EXPECT_EQ (knob.getNumChildComponents(), 1);
    EXPECT_EQ (knob.getChildComponent (0), reopened);
}

TEST (Knob, RefreshFollowsTheParameter)
{
    auto rig = mixKnob();
    auto& [param, rec, knob] = rig;
    EXPECT_EQ (knob.view().label, "Mix"); // the parameter's name when none is given
    // -1 lies outside 0..1, so it cannot be mistaken for a value already shown.
    EXPECT_FLOAT_EQ (knob.view().shownValue, -1.0f);
    knob.refresh(); // the first refresh takes the default too
    EXPECT_FLOAT_EQ (knob.view().shownValue, 0.35f);
    EXPECT_EQ (knob.view().shownText, "35 %");
    param->setValueNotifyingHost (0.5f);
    knob.refresh();
    EXPECT_EQ (knob.view().shownText, "50 %");
}

// An empty handle has no parameter to read or change, so each input must return without effect,
// and painting must leave the image blank.
TEST (Knob, WithoutAParameterItIsInert)
{
    Knob knob (solvane::params::Handle(), Knob::large, "Ghost", 0);
    knob.setBounds (0, 0, 168, 138);
    knob.mouseDown (mouseAt (knob, kPress, kPress));
    EXPECT_FALSE (knob.view().dragging);
    knob.mouseDown (mouseAt (knob, { 84, 125 }, { 84, 125 }));
    EXPECT_EQ (knob.valueEditor(), nullptr);
    knob.mouseWheelMove (mouseAt (knob, kPress, kPress), wheel (1.0f));
    knob.mouseDoubleClick (mouseAt (knob, kPress, kPress, {}, 2));
    knob.refresh();
    EXPECT_FLOAT_EQ (knob.view().shownValue, -1.0f);
    EXPECT_TRUE (inkBounds (paintOf (knob), 0).isEmpty());
}

TEST (Knob, DestroyedInMidDragEndsTheGesture)
{
    auto param = makeMix();
    Recorder rec (*param);
    {
        Knob knob (rec.handle(), Knob::large, {}, 0);
        knob.setBounds (0, 0, 168, 138);
        // No mouseUp follows, so the handle inside the knob has to close the gesture when the knob
        // is destroyed. The log has no "value", since a press alone changes nothing.
        Drag { knob }.down();
    }
    EXPECT_EQ (rec.log, (std::vector<std::string> { "hook+ Mix", "begin", "end", "hook- " }));
}

TEST (KnobPaint, FaceArcAndTrack)
{
    auto rig = mixKnob();
    auto& [param, rec, knob] = rig;
    param->setValueNotifyingHost (0.5f);
    // Sample points are computed from the layout, so they move with it; the ring is drawn at 0.92
    // of the radius.
    const auto g = km::geometry (knob.getLocalBounds().toFloat(), Knob::large);
    const float ring = 0.92f * g.r;

    auto image = paintOf (knob);
    // The face between pointer and ring, below the centre.
    EXPECT_EQ (image.getPixelAt ((int) g.cx, (int) (g.cy + 0.5f * g.r)), solvane::theme::panelHi);
    // The value arc at nine o'clock (v = 0.5 runs from -135 to 0 degrees), the track at three.
    const auto arc = image.getPixelAt ((int) (g.cx - ring), (int) g.cy);
    EXPECT_TRUE (near (arc, solvane::theme::violet, 12)) << arc.toString();
    const auto track = image.getPixelAt ((int) (g.cx + ring), (int) g.cy);
    EXPECT_NEAR (track.getAlpha(), 20, 3);
    // The pointer points up.
    EXPECT_TRUE (near (image.getPixelAt ((int) g.cx, (int) (g.cy - 0.45f * g.r)), solvane::theme::text, 12));

    // Hovering changes the arc from violet to lilac. The first image is a snapshot, so the knob is
    // painted again.
    knob.mouseEnter (mouseAt (knob, kPress, kPress, {}));
    image = paintOf (knob);
    EXPECT_TRUE (near (image.getPixelAt ((int) (g.cx - ring), (int) g.cy), solvane::theme::lilac, 12));
}

TEST (KnobPaint, SteppedKnobTakesItsAccentOrFallsBack)
{
    auto rig = intervalKnob (Knob::compact); // detent 0 at -135 degrees
    auto& knob = rig.knob;
    const auto g = km::geometry (knob.getLocalBounds().toFloat(), Knob::compact);
    // The default choice is index 0, so the lit dot is the one at the start angle.
    const auto dot = km::pointAt (g.cx, g.cy, 0.92f * g.r, km::kStartAngle);
    // Pixel n has its centre at n + 0.5, hence the half taken off before rounding.
    const auto at = [&] (const juce::Image& im)
    { return im.getPixelAt (juce::roundToInt (dot.x - 0.5f), juce::roundToInt (dot.y - 0.5f)); };

    const juce::Colour accent (0xffff2bd6u);
    knob.ink = [accent]
    { return accent; };
    EXPECT_TRUE (near (at (paintOf (knob)), accent, 16));

    // A transparent accent counts as none: the dot then takes the text colour at an alpha of about
    // 153, or 0.6 of 255. The hue is compared with alpha forced to 255, because near() checks
    // alpha as well, and the real alpha is checked on its own.
    knob.ink = []
    { return juce::Colours::transparentBlack; };
    const auto fallback = at (paintOf (knob));
    EXPECT_TRUE (near (fallback.withAlpha ((juce::uint8) 255), solvane::theme::text, 16)) << fallback.toString();
    EXPECT_NEAR (fallback.getAlpha(), 153, 20);
}
} // namespace solvane::tests
