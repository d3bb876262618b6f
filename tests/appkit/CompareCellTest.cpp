/*
 * Checks the compare cell, a row of undo and redo arrows followed by lettered register buttons.
 * State goes in through setModel(), and user input comes out through the callbacks in
 * CompareActions. The tests call the click, mouse and drop handlers directly, and Recorder turns
 * the callbacks into a list of texts, so order and arguments are compared together. Copying
 * between registers works by drag and drop, with the source register named in the drag
 * description.
 */
#include "appkit/CompareCell.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit::chrome;

namespace
{
// The actions the cell reported, in order.
struct Recorder
{
    std::vector<juce::String> calls;

    // The callbacks hold this Recorder's address, so it has to stay in place for as long as the
    // cell may call them.
    CompareActions actions()
    {
        CompareActions a;
        a.select = [this] (int r)
        { calls.push_back ("select " + juce::String (r)); };
        a.copy = [this] (int from, int to)
        { calls.push_back ("copy " + juce::String (from) + " " + juce::String (to)); };
        a.undo = [this]
        { calls.push_back ("undo"); };
        a.redo = [this]
        { calls.push_back ("redo"); };
        a.menu = [this] (int r)
        { calls.push_back ("menu " + juce::String (r)); };
        return a;
    }
};

// A single press without dragging at (5, 5), with the component as both the receiver and the
// origin of the event.
juce::MouseEvent pressOn (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at { 5.0f, 5.0f };
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false };
}

// There is no source component, so the target has to decide from the description alone.
juce::DragAndDropTarget::SourceDetails dropOf (const juce::var& description)
{
    return { description, nullptr, {} };
}
} // namespace

TEST (CompareCell, RegisterCountAndLayout)
{
    struct Case
    {
        int asked, built;
        const char* lastLetter;
    };
    // The count asked for is limited to 1 to 8: zero and negative numbers still build register A,
    // and 12 stops at H.
    for (const auto& c : { Case { 0, 1, "A" }, Case { -3, 1, "A" }, Case { 4, 4, "D" }, Case { 12, 8, "H" } })
    {
        CompareCell cell (c.asked, {});
        EXPECT_EQ (cell.registers, c.built);
        ASSERT_EQ ((int) cell.buttons.size(), c.built);
        EXPECT_EQ (cell.buttons.back()->getButtonText(), c.lastLetter);
        // The valid indices are 0 to built - 1, so the count itself is the first one that gives
        // null.
        EXPECT_EQ (cell.registerButton (c.built), nullptr);
        EXPECT_EQ (cell.registerButton (-1), nullptr);
    }

    CompareCell cell (4, {});
    cell.setBounds (0, 0, CompareCell::widthFor (4), 30);
    // Two arrows of 22, a space of 12 and four buttons of 26 make 44 + 12 + 104 = 160. Button 3
    // starts at 56 + 3 x 26 = 134, and the height of 20 is centred in 30, hence y 5.
    EXPECT_EQ (cell.getWidth(), 160);
    EXPECT_EQ (cell.undoArrow.getBounds(), juce::Rectangle<int> (0, 5, 22, 20));
    EXPECT_EQ (cell.redoArrow.getBounds(), juce::Rectangle<int> (22, 5, 22, 20));
    EXPECT_EQ (cell.registerButton (0)->getBounds(), juce::Rectangle<int> (56, 5, 26, 20));
    EXPECT_EQ (cell.registerButton (3)->getBounds(), juce::Rectangle<int> (134, 5, 26, 20));
}

TEST (CompareCell, ShowsTheModel)
{
    struct Case
    {
        int active;
        std::vector<int> lamps;
        bool canUndo, canRedo;
        int shownActive; // -1: none toggled
    };
    const Case cases[] = {
        { 1, { 0, 1 }, true, false, 1 },
        { -1, {}, false, true, -1 },
        { 4, { 3 }, true, true, -1 }, // beyond the count: none active
        { 0, { 0, 1, 2, 3 }, false, false, 0 },
    };
    // One cell goes through the cases in turn, so each model also has to clear what the one before
    // it left behind, such as the toggled button before the case with none active.
    CompareCell cell (4, {});
    for (const auto& c : cases)
    {
        CompareModel m;
        m.active = c.active;
        for (int i : c.lamps)
            m.hasContent[i] = true;
        m.canUndo = c.canUndo;
        m.canRedo = c.canRedo;
        // The labels are set in each case, yet the tooltip may show them only while the step is
        // possible.
        m.undoLabel = "Amount";
        m.redoLabel = "Preset Default";
        cell.setModel (m);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (cell.registerButton (i)->getToggleState(), i == c.shownActive) << "active " << c.active << " i " << i;
            EXPECT_EQ (cell.registerButton (i)->hasContent, m.hasContent[i]) << "active " << c.active << " i " << i;
        }
        EXPECT_EQ (cell.undoArrow.isEnabled(), c.canUndo);
        EXPECT_EQ (cell.redoArrow.isEnabled(), c.canRedo);
        EXPECT_EQ (cell.undoArrow.getTooltip(), c.canUndo ? "Undo Amount (ctrl + Z)" : "Undo (ctrl + Z)");
        EXPECT_EQ (cell.redoArrow.getTooltip(), c.canRedo ? "Redo Preset Default (ctrl + shift + Z)" : "Redo (ctrl + shift + Z)");
    }
}

TEST (CompareCell, TipLeavesOutAnEmptyLabel)
{
    // The step is possible here but has no name, so the tip is the same as for a disabled arrow,
    // with no double space.
    EXPECT_EQ (CompareCell::tip ("Undo", true, {}, juce::ModifierKeys::commandModifier), "Undo (ctrl + Z)");
}

TEST (CompareCell, DropDescriptions)
{
    struct Case
    {
        juce::var description;
        int target;
        int copiedFrom; // -1: the target is not interested and the drop does nothing
    };
    // A description counts only if the prefix matches and the rest is exactly the index of another
    // existing register. The long number does not fit a 32-bit int, so it has to be refused and
    // not cut down to some index.
    const Case cases[] = {
        { "tarnwick.appkit.chrome/register:0", 2, 0 },
        { "tarnwick.appkit.chrome/register:3", 0, 3 },
        { "tarnwick.appkit.chrome/register:0", 0, -1 },  // onto itself
        { "tarnwick.appkit.chrome/register:4", 1, -1 },  // no such register
        { "tarnwick.appkit.chrome/register:-1", 1, -1 }, // not an index
        { "tarnwick.appkit.chrome/register:99999999999", 1, -1 },
        { "tarnwick.appkit.chrome/register:2x", 1, -1 }, // trailing junk
        { "tarnwick.appkit.chrome/register:", 1, -1 },
        { "tarnwick.appkit.chrome/register: 2", 1, -1 },
        { "other/register:2", 1, -1 },
        { 2, 1, -1 }, // not a text
    };
    for (const auto& c : cases)
    {
        CompareCell cell (4, {});
        Recorder r;
        cell.actions = r.actions();
        auto& target = *cell.registerButton (c.target);
        const auto details = dropOf (c.description);
        EXPECT_EQ (target.isInterestedInDragSource (details), c.copiedFrom >= 0) << c.description.toString();
        // Entering sets the highlight even for a description the target refuses, so the drop has
        // to clear it in both cases.
        target.itemDragEnter (details);
        EXPECT_TRUE (target.dragOver);
        target.itemDropped (details); // JUCE would not drop here when not interested; it still does nothing
        EXPECT_FALSE (target.dragOver);
        // For refused drops this text holds a -1 and is not used; an empty list is expected
        // instead.
        const std::vector<juce::String> expected { "copy " + juce::String (c.copiedFrom) + " " + juce::String (c.target) };
        EXPECT_EQ (r.calls, c.copiedFrom >= 0 ? expected : std::vector<juce::String> {}) << c.description.toString();
    }
    EXPECT_EQ (RegisterButton::dragTag (3), "tarnwick.appkit.chrome/register:3");
}

TEST (CompareCell, ReportsActions)
{
    CompareCell cell (4, {});
    Recorder r;
    cell.actions = r.actions();
    cell.undoArrow.onClick();
    cell.redoArrow.onClick();
    cell.registerButton (2)->onClick();

    // A right-click opens the register's menu; it neither selects nor presses the button.
    auto& b = *cell.registerButton (1);
    // The menu opens once for the press and release together, and the button must not look pressed
    // between them.
    b.mouseDown (pressOn (b, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_FALSE (b.isDown());
    b.mouseUp (pressOn (b, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (r.calls, (std::vector<juce::String> { "undo", "redo", "select 2", "menu 1" }));

    // Without actions installed nothing is called and nothing breaks.
    CompareCell bare (2, {});
    bare.undoArrow.onClick();
    bare.registerButton (0)->onClick();
    // Register 0 dropped on register 1 is a valid copy, so the call gets as far as the missing
    // action. Calling an empty std::function would throw, so the cell has to test it first.
    bare.registerButton (1)->itemDropped (dropOf (RegisterButton::dragTag (0)));
}

TEST (CompareCell, ArrowShapesTurnOppositeWays)
{
    const juce::Rectangle<float> bounds { 0.0f, 0.0f, 22.0f, 20.0f };
    juce::Path undoArc, undoHead, redoArc, redoHead;
    detail::HistoryArrowButton::shapes (bounds, false, undoArc, undoHead);
    detail::HistoryArrowButton::shapes (bounds, true, redoArc, redoHead);
    // Redo's head sits right of centre (one radian clockwise from twelve), undo's mirrored.
    EXPECT_GT (redoHead.getBounds().getCentreX(), 11.0f);
    EXPECT_LT (undoHead.getBounds().getCentreX(), 11.0f);
    // Mirrored about the middle at x 11, the two centres add up to 2 x 11 = 22.
    EXPECT_NEAR (undoHead.getBounds().getCentreX() + redoHead.getBounds().getCentreX(), 22.0f, 1e-3f);
    // r = 0.26 x the shorter side; the arc runs from -2.4 through twelve o'clock to 0.95 radians.
    const float r = 0.26f * 20.0f;
    // The arc passes nine o'clock, so it reaches a full r to the left, but it stops before three
    // o'clock, so on the right it reaches r x sin (0.95). With r = 5.2 the width is about 9.43 and
    // the top is at 10 - 5.2 = 4.8.
    EXPECT_NEAR (redoArc.getBounds().getWidth(), r * (1.0f + std::sin (0.95f)), 0.05f);
    EXPECT_NEAR (redoArc.getBounds().getY(), 10.0f - r, 0.05f);
}
} // namespace solvane::tests
