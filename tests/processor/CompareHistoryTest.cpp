/*
 * Drives an undo history with several registers over a one-property tree, with no editor or
 * processor behind it. The history reaches that tree through two callbacks, one that copies it and
 * one that writes a stored copy back. Time passes only when a test calls tick(), so settling is
 * counted in ticks and never depends on a clock. Each step stores the state from before the
 * change, which is why the tests expect old values in the undo stack. The later tests cover
 * register switches, copies, calls made from inside an apply, and saving to a tree and restoring
 * from it.
 */
#include "processor/CompareHistory.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
using tarnwick::appkit::CompareHistory;
using Reason = CompareHistory::Reason;

// A live "parameter state" with one value, and a history over it with the workspace's
// configuration.
struct HistoryFixture : ::testing::Test
{
    // Declared before history because members are built in this order and the history's callbacks
    // read it.
    juce::ValueTree live { "State" };
    std::vector<Reason> reasons;
    int commits = 0;
    CompareHistory history {
        CompareHistory::Mode::perRegister,
        [this]
        { return live.createCopy(); },
        [this] (const juce::ValueTree& t)
        {
            // Overwrites the contents of the existing node and keeps the node itself, as a real
            // parameter state with listeners attached to it would need. The stored tree is copied,
            // so later edits of live cannot reach into a recorded step.
            live.copyPropertiesAndChildrenFrom (t, nullptr);
            if (whileApplying)
                whileApplying();
        },
        { 4, 64, 4 }
    };
    // Empty by default, so an apply calls it only in a test that sets it.
    std::function<void()> whileApplying; // what a listener of the live state does in the middle of an apply

    HistoryFixture()
    {
        // The value must be there before reseed(), so that 0 is the baseline the first change is
        // compared with. The two hooks are set after it, so nothing reseed() might report is
        // counted and every test starts with no commits and no reasons.
        live.setProperty ("v", 0, nullptr);
        history.reseed();
        history.onReason = [this] (Reason r)
        { reasons.push_back (r); };
        history.onCommit = [this]
        { ++commits; };
    }

    int value() const { return live.getProperty ("v"); }
    void set (int v) { live.setProperty ("v", v, nullptr); }
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            history.tick();
    }
    // Follows the active register, so the same expression reads another track after switchTo().
    // Tests that need a fixed register index history.tracks instead.
    const CompareHistory::Track& track() const { return history.activeTrack(); }
    static int valueOf (const juce::ValueTree& t) { return t.getProperty ("v"); }
};

TEST_F (HistoryFixture, ASettledChangeIsRecordedOnTheFourthTickAfterTheFirstSighting)
{
    set (1);
    // Tick 1 notices the 1, ticks 2 to 4 count, and the step is written on tick 5. That is why
    // ticks (5) stands for "let it settle" in the rest of the tests.
    ticks (4); // the first tick sees it, three more count
    EXPECT_TRUE (track().undo.empty());
    ticks (1);
    ASSERT_EQ (track().undo.size(), 1u);
    EXPECT_EQ (valueOf (track().undo.back().tree), 0);
    EXPECT_TRUE (track().undo.back().label.isEmpty());
    EXPECT_EQ (track().undo.back().reason, Reason::settled);
    EXPECT_EQ (commits, 1);
    EXPECT_TRUE (reasons.empty()); // a settled step carries no reason

    // A change that moves again before settling restarts the count; pauses shorter than the
    // settle time make one step.
    for (int v = 2; v < 6; ++v)
    {
        // Each value gets one sighting and two counts, then moves on, so 2, 3 and 4 never settle.
        // The 5 has had three ticks when the loop ends, and the two after it make five. The single
        // new step therefore goes back to 1, the last settled value.
        set (v);
        ticks (3);
    }
    EXPECT_EQ (track().undo.size(), 1u);
    ticks (2);
    ASSERT_EQ (track().undo.size(), 2u);
    EXPECT_EQ (valueOf (track().undo.back().tree), 1);
}

TEST_F (HistoryFixture, AGestureIsOneLabelledStepWhateverItsLength)
{
    history.beginGesture ("Decay");
    // Both begins need their own end: the first endGesture() below leaves one open and records
    // nothing, the second closes the gesture and writes the step.
    history.beginGesture ("Decay"); // nested: counts once each
    for (int i = 1; i <= 30; ++i)
    {
        set (i);
        history.tick();
    }
    history.endGesture();
    EXPECT_TRUE (track().undo.empty());
    history.endGesture();
    ASSERT_EQ (track().undo.size(), 1u);
    EXPECT_EQ (track().undo.back().label, "Decay");
    EXPECT_EQ (track().undo.back().reason, Reason::gesture);
    EXPECT_EQ (valueOf (track().undo.back().tree), 0);
    // Closing the gesture must also move the baseline to 30. Otherwise these ticks would see 30 as
    // a fresh change and record it a second time as a settled step.
    ticks (10);
    EXPECT_EQ (track().undo.size(), 1u);
    EXPECT_TRUE (history.openGestureLabel().isEmpty());
}

TEST_F (HistoryFixture, UndoRecordsAnUnsettledChangeFirstAndRedoBringsItBack)
{
    set (7);
    // One tick only sights the 7. undo() has to record 0 -> 7 before it steps back, or the 7 would
    // be lost and redo would have nothing to return to. That extra step adds no reason, and
    // neither does the refused second redo, so just two reasons are listed.
    history.tick();
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value(), 0);
    EXPECT_TRUE (track().undo.empty());
    ASSERT_EQ (track().redo.size(), 1u);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (value(), 7);
    EXPECT_FALSE (history.redo());
    EXPECT_EQ (reasons, (std::vector<Reason> { Reason::undone, Reason::redone }));
}

TEST_F (HistoryFixture, TheStacksKeepSixtyFourStepsAndOnlyANewStepClearsRedo)
{
    // The 65 steps hold the before-values 0 to 64. With room for 64 the oldest goes, and the front
    // then holds 1.
    for (int v = 1; v <= 65; ++v)
    {
        set (v);
        ticks (5);
    }
    ASSERT_EQ (track().undo.size(), 64u);
    EXPECT_EQ (valueOf (track().undo.front().tree), 1); // the step from 0 was dropped

    // From 65 the two undos lead to 64 and 63, and the redo returns to 64. The 65 is still waiting
    // in the redo stack until the settled change to 100 clears it.
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (track().redo.size(), 1u); // redo keeps the rest of its stack
    EXPECT_EQ (value(), 64);

    set (100);
    ticks (5);
    EXPECT_TRUE (track().redo.empty());
}

TEST_F (HistoryFixture, SwitchingKeepsEachRegistersStateAndTrack)
{
    set (1);
    ticks (5); // register 0: one step (0 -> 1)

    history.switchTo (1);
    EXPECT_EQ (value(), 1); // a register never visited starts as a copy
    EXPECT_EQ (history.active, 1);
    EXPECT_TRUE (track().undo.empty()); // a switch is not an undo step

    // Register 1 now has the steps 1 and 2 and the live value 3, while register 0 keeps its one
    // step and the value 1. The undos and redos below alternate between the two to show that
    // neither track moves the other.
    set (2);
    ticks (5);
    set (3);
    ticks (5);
    ASSERT_EQ (track().undo.size(), 2u);

    history.switchTo (0);
    EXPECT_EQ (value(), 1);
    ASSERT_EQ (track().undo.size(), 1u);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value(), 0);

    history.switchTo (1);
    EXPECT_EQ (value(), 3);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value(), 2);
    history.switchTo (0);
    // Register 0's redo entry was made before the visit to register 1, so a switch has to leave
    // the redo stack as it is.
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (value(), 1);

    EXPECT_EQ (std::count (reasons.begin(), reasons.end(), Reason::switched), 4);
}

TEST_F (HistoryFixture, AnUnsettledChangeGoesWithTheRegisterItWasMadeIn)
{
    set (5);
    history.tick();
    // The pending change is closed into register 0's track before the switch. If it were left
    // open, it would be lost or turn up as a step of register 1.
    history.switchTo (1);
    ASSERT_EQ (history.tracks[0].undo.size(), 1u);
    EXPECT_EQ (valueOf (history.tracks[0].undo.back().tree), 0);
    history.switchTo (0);
    EXPECT_EQ (value(), 5);
}

TEST_F (HistoryFixture, CopyingOntoAnEmptyRegisterRecordsNothingThereAndCopyingAgainIsANoOp)
{
    set (4);
    // Register 0 is active and the 4 has not been ticked, so the copy has to come from the live
    // state and not from an older snapshot.
    history.copyRegister (0, 2);
    EXPECT_TRUE (history.tracks[2].undo.empty());
    ASSERT_TRUE (history.snaps[2].has_value());
    EXPECT_EQ (valueOf (*history.snaps[2]), 4);
    EXPECT_EQ (reasons.back(), Reason::applied);

    // Register 2 already equals the source, so the repeated copy must not even count as a commit.
    const int before = commits;
    history.copyRegister (0, 2);
    EXPECT_EQ (commits, before);

    set (9);
    history.copyRegister (0, 2); // now there is something to go back to
    ASSERT_EQ (history.tracks[2].undo.size(), 1u);
    history.switchTo (2);
    EXPECT_EQ (value(), 9);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value(), 4);

    // Onto the active register: an undoable edit of the live state.
    history.copyRegister (0, 2);
    EXPECT_EQ (value(), 9);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value(), 4);
}

TEST_F (HistoryFixture, OperationsRefuseBadArgumentsSilently)
{
    // The registers are 0 to 3, so 4 and -1 lie outside, and 0 is already active. The copy onto
    // itself and the invalid tree are refused as well, each without a commit or a reason.
    history.switchTo (4);
    history.switchTo (-1);
    history.switchTo (0);
    history.copyRegister (1, 0); // register 1 holds nothing yet
    history.copyRegister (0, 0);
    history.applyEditImpl (0, {}, Reason::applied, "x");
    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.redo());
    EXPECT_EQ (commits, 0);
    EXPECT_TRUE (reasons.empty());
}

TEST_F (HistoryFixture, AnApplyThatCallsBackIntoTheHistoryIsNotReentered)
{
    // Runs in the middle of the undo below, after the live value has been written. The tick must
    // not take the half-finished apply for a user's change, and the nested switch and undo must be
    // refused, so register 0 stays active.
    whileApplying = [this]
    {
        history.tick();
        history.switchTo (3);
        EXPECT_FALSE (history.undo());
    };
    set (1);
    ticks (5);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value(), 0);
    EXPECT_EQ (history.active, 0);
}

TEST_F (HistoryFixture, SaveAndRestoreBringBackRegistersButNoStacks)
{
    set (1);
    ticks (5);
    history.switchTo (2);
    set (2);
    ticks (5);
    history.switchTo (3);
    // Left unsettled on purpose: saving must take the live 3 without waiting for ticks.
    set (3);
    const auto saved = history.toTree();

    CompareHistory::Config cfg { 4, 64, 4 };
    juce::ValueTree other ("State");
    // 42 occurs in no register, so the 3 read back can only come from the saved tree.
    other.setProperty ("v", 42, nullptr);
    CompareHistory restored (
        CompareHistory::Mode::perRegister, [&]
        { return other.createCopy(); },
        [&] (const juce::ValueTree& t)
        { other.copyPropertiesAndChildrenFrom (t, nullptr); },
        cfg);
    ASSERT_TRUE (restored.fromTree (saved));
    EXPECT_EQ (restored.active, 3);
    EXPECT_EQ ((int) other.getProperty ("v"), 3);
    for (int r : { 0, 2 })
    {
        ASSERT_TRUE (restored.snaps[(size_t) r].has_value()) << r;
        EXPECT_EQ (valueOf (*restored.snaps[(size_t) r]), r == 0 ? 1 : 2);
    }
    EXPECT_FALSE (restored.snaps[1].has_value());
    // Register 3 is the active one. Its state was saved as the live state, so its snapshot slot
    // stays empty, just like that of register 1, which was never visited.
    EXPECT_FALSE (restored.snaps[3].has_value());
    for (const auto& t : restored.tracks)
    {
        EXPECT_TRUE (t.undo.empty());
        EXPECT_TRUE (t.redo.empty());
    }
    EXPECT_TRUE (restored.toTree().isEquivalentTo (saved));
}

TEST_F (HistoryFixture, TreesItCannotReadChangeNothing)
{
    set (1);
    ticks (5);
    history.switchTo (1);
    const auto good = history.toTree();

    // createCopy() is deep, so each damaged tree leaves good intact for the final check, which
    // shows that the damage alone caused the refusals.
    auto noLive = good.createCopy();
    noLive.removeChild (noLive.getChildWithName ("Live"), nullptr);
    auto emptyLive = good.createCopy();
    emptyLive.getChildWithName ("Live").removeAllChildren (nullptr);
    auto wrongType = good.createCopy();
    auto renamed = juce::ValueTree ("Workspaces");
    // Copies properties and children but not the type, so this tree differs from good only in the
    // name of its root.
    renamed.copyPropertiesAndChildrenFrom (wrongType, nullptr);

    struct Case
    {
        const char* what;
        juce::ValueTree tree;
    };
    const std::vector<Case> cases { { "no Live", noLive },
                                    { "empty Live", emptyLive },
                                    { "wrong type", renamed },
                                    { "invalid", {} } };
    for (const auto& c : cases)
    {
        // An unsaved edit that a refused tree must not overwrite, not even partly.
        set (77);
        const int commitsBefore = commits;
        EXPECT_FALSE (history.fromTree (c.tree)) << c.what;
        EXPECT_EQ (value(), 77) << c.what;
        EXPECT_EQ (history.active, 1) << c.what;
        EXPECT_EQ (history.tracks[0].undo.size(), 1u) << c.what;
        EXPECT_EQ (commits, commitsBefore) << c.what;
    }
    EXPECT_TRUE (history.fromTree (good));
}

// A tree of a newer schema (or one without a schema) is applied like any other; only the
// answer tells them apart.
TEST_F (HistoryFixture, ANewerSchemaIsAppliedButNotAccepted)
{
    set (5);
    ticks (5);
    history.switchTo (2);
    set (6);
    const auto good = history.toTree();

    struct Case
    {
        const char* what;
        juce::var schema; // void: no "schema" property
        bool accepted;
    };
    const Case cases[] { { "schema 1", 1, true }, { "no schema", {}, true }, { "schema 2", 2, false }, { "schema 7", 7, false } };
    for (const auto& c : cases)
    {
        auto tree = good.createCopy();
        if (c.schema.isVoid())
            tree.removeProperty ("schema", nullptr);
        else
            tree.setProperty ("schema", c.schema, nullptr);

        // Moves away from the saved state before each case: another register, another value and a
        // recorded step. The restore then has something to replace, and register 1 must end up
        // empty because good was saved before it was visited.
        history.switchTo (1);
        set (77);
        ticks (5);
        // The switch above has reported its own reason. Clearing the list here lets the last check
        // demand a single restored.
        reasons.clear();
        EXPECT_EQ (history.fromTree (tree), c.accepted) << c.what;
        EXPECT_EQ (history.active, 2) << c.what;
        EXPECT_EQ (value(), 6) << c.what;
        ASSERT_TRUE (history.snaps[0].has_value()) << c.what;
        EXPECT_EQ (valueOf (*history.snaps[0]), 5) << c.what;
        EXPECT_FALSE (history.snaps[1].has_value()) << c.what;
        for (const auto& t : history.tracks)
            EXPECT_TRUE (t.undo.empty()) << c.what;
        EXPECT_EQ (reasons, std::vector<Reason> { Reason::restored }) << c.what;
    }
}
} // namespace
} // namespace solvane::tests
