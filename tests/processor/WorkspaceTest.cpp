/*
 * Checks how a processor's workspace saves, restores and changes its state: the parameters, four
 * registers with their undo tracks, the show flags, PRO and the bypass. Many tests set up one
 * processor, take its saved bytes or tree, give them to a second one and compare the two. A
 * restore on the message thread takes full effect at once. From another thread the flags,
 * parameters and bypass apply at once, while the registers and the change hook wait for pump() to
 * run the message thread. The factory preset tests also count undo steps and watch the revision.
 */
#include "ProcessorFixture.h"

#include <thread>

namespace solvane::tests
{
namespace
{
using solvane::SolvaneProcessor;
using solvane::Workspace;

// Plain copies of the atomic flags, taken so that two processors can be compared in one
// expression. A flag added here must also go into operator== and flagsOf, or a difference in it
// passes unseen.
struct Flags
{
    bool showVoiceB, showBloom, showDuck, pro, bypass;
    bool operator== (const Flags& o) const
    {
        return showVoiceB == o.showVoiceB && showBloom == o.showBloom && showDuck == o.showDuck && pro == o.pro
               && bypass == o.bypass;
    }
};

Flags flagsOf (const SolvaneProcessor& p)
{
    const auto& w = p.workspace;
    return { w.showVoiceB.load(), w.showBloom.load(), w.showDuck.load(), w.pro.load(), p.bypass->get() };
}

struct WorkspaceFixture : ProcessorFixture
{
    // Changes every register, the flags and the bypass, and leaves register D active with an
    // undo history.
    void makeBusy()
    {
        auto& w = proc->workspace;
        set ("decay", 7.5f);
        // Closes the decay change as an undo step of register A right away, instead of waiting for
        // the timer to find it settled.
        w.history.commitPendingBurst();
        // Each set below goes to the register that was made active just before it: interval to B,
        // mix to C and pre-delay to D.
        w.history.switchTo (1);
        set ("interval", 3.0f);
        w.history.switchTo (2);
        set ("mix", 80.0f);
        w.history.switchTo (3);
        set ("predelay", 120.0f);
        w.history.commitPendingBurst();
        w.showVoiceB = true;
        w.showBloom = false;
        w.showDuck = false;
        w.pro = true;
        setBypass (true);
    }
};

TEST_F (WorkspaceFixture, SaveAndRestoreRoundTrip)
{
    struct Case
    {
        const char* what;
        std::function<void (WorkspaceFixture&)> setUp;
    };
    // Each setUp works on the fixture, so it can use its helpers as well as the processor.
    const std::vector<Case> cases {
        { "defaults", [] (WorkspaceFixture&) {} },
        { "flags and bypass",
          [] (WorkspaceFixture& f)
          {
              f.proc->workspace.showBloom = false;
              f.proc->workspace.pro = true;
              f.setBypass (true);
          } },
        { "all four registers with history", [] (WorkspaceFixture& f)
          { f.makeBusy(); } },
        { "a factory preset", [] (WorkspaceFixture& f)
          { f.proc->workspace.loadFactory (1); } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so the changes of one do not carry over into the next.
        proc = std::make_unique<SolvaneProcessor>();
        c.setUp (*this);
        const auto bytes = saved (*proc);
        const auto before = treeOf (bytes);
        ASSERT_TRUE (before.hasType ("SolvaneState")) << c.what;

        SolvaneProcessor other;
        other.setStateInformation (bytes.getData(), (int) bytes.getSize());
        // Saving the restored processor again must give an equivalent tree. That covers whatever
        // the saved form holds, including parts that are not compared one by one below.
        EXPECT_TRUE (treeOf (saved (other)).isEquivalentTo (before)) << c.what;
        EXPECT_TRUE (flagsOf (other) == flagsOf (*proc)) << c.what;
        EXPECT_EQ (other.workspace.history.active, proc->workspace.history.active) << c.what;
        for (int r = 0; r < 4; ++r)
        {
            const auto& mine = proc->workspace.history.snaps[(size_t) r];
            const auto& theirs = other.workspace.history.snaps[(size_t) r];
            // A register may hold no snapshot at all. Both sides must agree on that before the
            // contents can be compared.
            ASSERT_EQ (mine.has_value(), theirs.has_value()) << c.what << " register " << r;
            if (mine.has_value()) // as text: the saved form carries values as text
            {
                EXPECT_EQ (mine->toXmlString(), theirs->toXmlString()) << c.what << " register " << r;
            }
            // The undo history belongs to the session: a restored state starts without one.
            EXPECT_TRUE (other.workspace.history.tracks[(size_t) r].undo.empty()) << c.what;
            EXPECT_TRUE (other.workspace.history.tracks[(size_t) r].redo.empty()) << c.what;
        }
        // Compared exactly, without a tolerance: the text in the saved form must bring back the
        // same float.
        for (const char* id : solvane::params::kIds)
            EXPECT_EQ (get (other, id), get (id)) << c.what << " " << id;
        EXPECT_EQ (other.workspace.currentFactory(), proc->workspace.currentFactory()) << c.what;
    }
    EXPECT_TRUE (proc->workspace.history.tracks[3].undo.empty()); // the preset case's own register
}

TEST_F (WorkspaceFixture, ABlobItCannotUseLeavesEverythingAsItWas)
{
    makeBusy();
    const auto good = saved (*proc);
    const auto goodTree = treeOf (good);

    // Half of a good state, so it begins like a real one and breaks off in the middle.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    juce::MemoryBlock garbage;
    for (int i = 0; i < 300; ++i)
        garbage.append ("\x13\x37", 2);
    auto wrongRoot = goodTree.createCopy();
    juce::ValueTree other ("SomethingElse");
    // Carries over the properties and children of a good state, so the root's name is the one
    // thing wrong. A new tree is needed because a ValueTree's type is fixed when it is made.
    other.copyPropertiesAndChildrenFrom (wrongRoot, nullptr);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        Workspace::Restore expect;
    };
    const std::vector<Case> cases {
        { "garbage", garbage, Workspace::Restore::kUnreadable },
        { "truncated", truncated, Workspace::Restore::kUnreadable },
        { "empty", {}, Workspace::Restore::kUnreadable },
        { "wrong root", blobOf (other), Workspace::Restore::kWrongRoot },
    };

    // A second processor, changed differently, so that "untouched" means its own state.
    SolvaneProcessor target;
    set (target, "amount", 0.25f);
    set (target, "lowcut", 500.0f);
    target.workspace.showDuck = false;
    // Leaves register C active, so a restore that falls back to the first register is noticed.
    target.workspace.history.switchTo (2);
    const auto before = treeOf (saved (target));
    const auto flags = flagsOf (target);
    // The baseline is taken after the last change above. The comparisons below hold each refused
    // restore against it.
    const int revision = target.workspace.revision.load();

    for (const auto& c : cases)
    {
        int changes = 0;
        target.workspace.onChange = [&]
        { ++changes; };
        EXPECT_EQ (target.workspace.restore (c.bytes.getData(), (int) c.bytes.getSize()), c.expect) << c.what;
        // Delivers what a refused restore might have posted, so a change that comes late is caught
        // as well.
        pump();
        EXPECT_TRUE (treeOf (saved (target)).isEquivalentTo (before)) << c.what;
        EXPECT_TRUE (flagsOf (target) == flags) << c.what;
        EXPECT_EQ (target.workspace.history.active, 2) << c.what;
        EXPECT_EQ (target.workspace.revision.load(), revision) << c.what;
        EXPECT_EQ (changes, 0) << c.what;
    }
    // Null data of size 0 must get the same answer as an unreadable block and must not be read.
    EXPECT_EQ (target.workspace.restore (nullptr, 0), Workspace::Restore::kUnreadable);
}

// A session saved by a newer version opens: its registers, parameters, flags and bypass
// apply as from this version, on the message thread and from a host's thread alike; only the
// answer says that the compare tree was not accepted.
TEST_F (WorkspaceFixture, ACompareTreeOfANewerSchemaIsAppliedButNotAccepted)
{
    makeBusy();
    auto tree = treeOf (saved (*proc));
    // Child 0 is the compare tree. Raising its schema to 2 is the single difference from a state
    // this version saves itself.
    tree.getChild (0).setProperty ("schema", 2, nullptr);
    const auto bytes = blobOf (tree);

    for (const bool fromHost : { false, true })
    {
        SolvaneProcessor target;
        set (target, "amount", 0.25f);
        int changes = 0;
        target.workspace.onChange = [&]
        { ++changes; };
        const int revision = target.workspace.revision.load();

        // Starts with an answer other than the expected one, so it has to be written by the
        // restore.
        auto result = Workspace::Restore::kAccepted;
        if (fromHost)
        {
            std::thread host ([&]
                              { result = target.workspace.restore (bytes.getData(), (int) bytes.getSize()); });
            // The join comes before result is read, so the thread has finished writing it.
            host.join();
            // The flags and the bypass at once, as for any state.
            EXPECT_TRUE (flagsOf (target) == flagsOf (*proc));
            pump();
        }
        else
        {
            // On the message thread the restore lands within the call, so the checks below need no
            // pump.
            result = target.workspace.restore (bytes.getData(), (int) bytes.getSize());
        }
        EXPECT_EQ (result, Workspace::Restore::kNewerSchema) << fromHost;
        EXPECT_TRUE (flagsOf (target) == flagsOf (*proc)) << fromHost;
        // makeBusy left register D, index 3, active.
        EXPECT_EQ (target.workspace.history.active, 3) << fromHost;
        for (const char* id : solvane::params::kIds)
            EXPECT_EQ (get (target, id), get (id)) << fromHost << " " << id;
        // Covers the three registers at rest. The active one, D, is checked through the parameters
        // above.
        for (int r = 0; r < 3; ++r)
        {
            const auto& mine = proc->workspace.history.snaps[(size_t) r];
            const auto& theirs = target.workspace.history.snaps[(size_t) r];
            ASSERT_EQ (mine.has_value(), theirs.has_value()) << fromHost << " register " << r;
            if (mine.has_value())
            {
                EXPECT_EQ (mine->toXmlString(), theirs->toXmlString()) << fromHost << " register " << r;
            }
        }
        // How often the hook runs is left open; it has to run at least once.
        EXPECT_GE (changes, 1) << fromHost;
        EXPECT_GT (target.workspace.revision.load(), revision) << fromHost;
    }
}

TEST_F (WorkspaceFixture, AStateWithoutACompareTreeStillSetsTheFlagsAndBypass)
{
    // The tree has no children, so it carries neither registers nor parameters, just properties on
    // the root.
    juce::ValueTree flagsOnly ("SolvaneState");
    flagsOnly.setProperty ("version", 1, nullptr);
    flagsOnly.setProperty ("bypass", true, nullptr);
    flagsOnly.setProperty ("showVoiceB", true, nullptr);
    set ("decay", 6.0f);
    const auto bytes = blobOf (flagsOnly);
    EXPECT_EQ (proc->workspace.restore (bytes.getData(), (int) bytes.getSize()), Workspace::Restore::kFlagsOnly);
    EXPECT_TRUE (proc->workspace.showVoiceB.load());
    EXPECT_TRUE (proc->bypass->get());
    // The decay set before the restore must survive, since the state says nothing about
    // parameters.
    EXPECT_FLOAT_EQ (get ("decay"), 6.0f);
}

TEST_F (WorkspaceFixture, ARestoreFromAnotherThreadLandsOnTheMessageThread)
{
    makeBusy();
    const auto bytes = saved (*proc);
    SolvaneProcessor target;
    int changes = 0;
    target.workspace.onChange = [&]
    { ++changes; };

    std::thread host ([&]
                      { target.setStateInformation (bytes.getData(), (int) bytes.getSize()); });
    host.join();
    // The host thread is done, but the message thread has not run since, so the count is reliably
    // still 0 here.
    EXPECT_EQ (changes, 0);
    // The flags, the parameters and the bypass at once (the next audio block hears them); the
    // registers and the change hook on landing.
    EXPECT_TRUE (flagsOf (target) == flagsOf (*proc));
    EXPECT_FLOAT_EQ (get (target, "predelay"), 120.0f);
    // The registers have not landed yet, so A is still active although the state names D.
    EXPECT_EQ (target.workspace.history.active, 0);
    // Parameters are already new while the registers are still old, so a save built from the live
    // state would mix the two. Until the landing, a save hands back the restored bytes themselves.
    EXPECT_EQ (saved (target), bytes); // a save in between returns what was restored

    pump();
    EXPECT_GE (changes, 1);
    EXPECT_FLOAT_EQ (get (target, "predelay"), 120.0f);
    EXPECT_TRUE (flagsOf (target) == flagsOf (*proc));
    EXPECT_EQ (target.workspace.history.active, 3);
    set (target, "tone", 2000.0f); // saves follow the live state again
    // Looks into the compare tree's Live part, to see that the save was built from the current
    // state and has its content.
    EXPECT_TRUE (treeOf (saved (target)).getChild (0).getChildWithName ("Live").getChild (0).isValid());
    EXPECT_NE (saved (target), bytes);
}

TEST_F (WorkspaceFixture, TheNewestRestoreWinsOverAnOlderOneStillOnItsWay)
{
    SolvaneProcessor older, newer;
    set (older, "decay", 9.0f);
    older.workspace.showVoiceB = true;
    set (newer, "decay", 2.0f);
    newer.workspace.showBloom = false;
    const auto olderBytes = saved (older), newerBytes = saved (newer);

    std::thread host ([&]
                      { proc->setStateInformation (olderBytes.getData(), (int) olderBytes.getSize()); });
    host.join();
    // This runs on the message thread and lands within the call, while the landing of the older
    // restore still waits in the queue.
    proc->setStateInformation (newerBytes.getData(), (int) newerBytes.getSize()); // lands at once
    EXPECT_FLOAT_EQ (get ("decay"), 2.0f);
    EXPECT_EQ (saved (*proc), newerBytes); // the older landing is still pending
    // Delivers the older landing now. It must notice that a newer restore has come since and
    // change nothing, or decay would jump back to 9.
    pump();

    EXPECT_FLOAT_EQ (get ("decay"), 2.0f);
    EXPECT_TRUE (flagsOf (*proc) == flagsOf (newer));
    set ("decay", 3.0f);
    // Reads decay from the Live part of a new save. If the held bytes of the newer restore were
    // still being returned, it would say 2 and not 3.
    EXPECT_FLOAT_EQ ((float) treeOf (saved (*proc)).getChild (0).getChildWithName ("Live").getChild (0).getChildWithProperty ("id", "decay").getProperty ("value"),
                     3.0f);
}

TEST_F (WorkspaceFixture, AnOlderStateWithoutProTurnsProOnWhenAProParameterIsSet)
{
    struct Case
    {
        const char* what;
        const char* id;
        float value;
        bool pro;
    };
    // Pre-delay and low cut count as PRO parameters and decay does not, so a changed decay alone
    // must leave PRO off.
    const std::vector<Case> cases { { "all at defaults", nullptr, 0.0f, false },
                                    { "pre-delay 50 ms", "predelay", 50.0f, true },
                                    { "low cut 500 Hz", "lowcut", 500.0f, true },
                                    { "a first-row change", "decay", 9.0f, false } };
    for (const auto& c : cases)
    {
        SolvaneProcessor source;
        if (c.id != nullptr)
            set (source, c.id, c.value);
        auto tree = treeOf (saved (source));
        // Without this property the state does not say whether PRO was on, so the restore has to
        // work it out from the parameters.
        tree.removeProperty ("pro", nullptr);
        const auto bytes = blobOf (tree);

        // The target's own PRO setting must not matter. With all parameters at their defaults, PRO
        // ends up off even if it was on before.
        for (bool proBefore : { false, true })
        {
            SolvaneProcessor target;
            target.workspace.pro = proBefore;
            target.setStateInformation (bytes.getData(), (int) bytes.getSize());
            EXPECT_EQ (target.workspace.pro.load(), c.pro) << c.what;
        }
    }
}

TEST_F (WorkspaceFixture, LoadingAFactoryPresetIsOneUndoableStep)
{
    auto& w = proc->workspace;
    set ("amount", 0.3f);
    set ("freeze", 1.0f);
    set ("duck", 40.0f);
    // Closes the three changes above, so the step count taken next includes them and the preset
    // can add exactly one.
    w.history.commitPendingBurst();
    const auto steps = w.history.activeTrack().undo.size();
    const int revision = w.revision.load();

    w.loadFactory (2);
    EXPECT_TRUE (w.showVoiceB.load());
    EXPECT_TRUE (w.pro.load());
    EXPECT_GE (w.revision.load(), revision + 3); // row, PRO and the step
    EXPECT_EQ (get ("interval"), 0.0f);
    EXPECT_EQ (get ("voiceb"), 3.0f);
    EXPECT_FLOAT_EQ (get ("voiceblevel"), -9.0f);
    EXPECT_FLOAT_EQ (get ("amount"), 0.6f);
    EXPECT_EQ (get ("freeze"), 0.0f);
    // Freeze and duck were moved away from 0 above. That they return to 0 shows the preset also
    // resets values that a user had changed.
    EXPECT_EQ (get ("duck"), 0.0f);
    // Several parameters and flags changed, yet they make a single step, labelled with the
    // preset's name.
    ASSERT_EQ (w.history.activeTrack().undo.size(), steps + 1);
    EXPECT_EQ (w.history.activeTrack().undo.back().label, "Preset Fifth and octave");
    EXPECT_EQ (w.currentFactory(), 2);
    EXPECT_EQ (w.currentPreset(), "Fifth and octave");
    EXPECT_FALSE (w.presetModified());

    set ("freeze", 1.0f); // freeze and bypass do not count
    setBypass (true);
    EXPECT_FALSE (w.presetModified());
    // The preset has decay 4, and 4.001 reads the same when shown. The comparison goes by that
    // text, so the preset still counts as unmodified.
    set ("decay", 4.001f); // too small to change the shown text
    EXPECT_FALSE (w.presetModified());
    set ("decay", 5.0f);
    EXPECT_TRUE (w.presetModified());

    // The changes since the preset were not committed by the test. This one undo has to take them
    // back together, so decay goes from 5 past 4.001 to the preset's 4.
    ASSERT_TRUE (w.history.undo()); // the changes made since the preset
    EXPECT_FLOAT_EQ (get ("decay"), 4.0f);
    ASSERT_TRUE (w.history.undo()); // the preset itself
    EXPECT_FLOAT_EQ (get ("amount"), 0.3f);
}

TEST_F (WorkspaceFixture, FactoryLoadsThatDoNothingOrLeaveProAlone)
{
    auto& w = proc->workspace;
    set ("decay", 8.0f);
    w.history.commitPendingBurst();
    const auto steps = w.history.activeTrack().undo.size();

    // Valid indices run from 0 to 3, so 4 and -1 are the nearest ones outside on either side.
    w.loadFactory (4);
    w.loadFactory (-1);
    // While a gesture is open a preset load must be ignored, so it cannot pull the value away
    // under the user's hand.
    w.gestureDepth = 1; // a knob is held
    w.loadFactory (1);
    w.gestureDepth = 0;
    EXPECT_FLOAT_EQ (get ("decay"), 8.0f);
    // The step count shows that ignored loads leave no empty undo steps behind.
    EXPECT_EQ (w.history.activeTrack().undo.size(), steps);

    // Preset 0 must leave PRO as it finds it, on or off. The second round ends with PRO on, which
    // the preset loaded after the loop relies on.
    for (bool pro : { false, true })
    {
        w.pro = pro;
        w.loadFactory (0);
        EXPECT_EQ (w.pro.load(), pro);
        EXPECT_FLOAT_EQ (get ("decay"), 4.0f);
        EXPECT_FALSE (w.showVoiceB.load());
    }
    w.loadFactory (1); // "Octave cloud": first row only, so PRO stays on from above
    EXPECT_FLOAT_EQ (get ("decay"), 8.0f);
    EXPECT_FLOAT_EQ (get ("amount"), 0.8f);
    EXPECT_TRUE (w.pro.load());
    EXPECT_EQ (solvane::Workspace::factoryName (3), "Under the cloud");
    // An index past the last preset gives an empty name.
    EXPECT_EQ (solvane::Workspace::factoryName (4), "");
}

TEST_F (WorkspaceFixture, TheTimerRecordsSettledChangesAndRaisesTheRevision)
{
    auto& w = proc->workspace;
    // Lets the messages and timer calls from start-up pass first, so the revision read next is a
    // steady starting point.
    pump (150);
    const int revision = w.revision.load();
    set ("mix", 50.0f);
    // Long enough for the timer to see that the value has stopped moving and to record it. The
    // test does not call commitPendingBurst, so the step must come from the timer.
    pump (900);
    EXPECT_EQ (w.history.activeTrack().undo.size(), 1u);
    EXPECT_GT (w.revision.load(), revision);
}
} // namespace

namespace
{
TEST_F (WorkspaceFixture, ALandingThatFindsTheWorkspaceGoneDoesNothing)
{
    set ("decay", 9.0f);
    const auto bytes = saved (*proc);
    // Held by pointer, so the processor can be destroyed while its landing is still queued.
    auto target = std::make_unique<SolvaneProcessor>();
    std::thread host ([&]
                      { target->setStateInformation (bytes.getData(), (int) bytes.getSize()); });
    host.join();
    target.reset(); // the host closes the plug-in before the message thread comes round
    // Delivers the landing after its target is gone. Had it kept a bare pointer to the workspace,
    // it would now reach into freed memory.
    pump();
    // Coming back from pump without a crash is the main check. The value shows that the landing
    // did not touch another processor either.
    EXPECT_FLOAT_EQ (get ("decay"), 9.0f);
}
} // namespace
} // namespace solvane::tests
