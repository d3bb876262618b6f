/*
 * Keeps undo and redo for several alternative parameter states by comparing captured trees. A
 * track holds a committed baseline; when a fresh capture differs from it, the baseline goes onto
 * the undo stack and the capture becomes the new baseline. Switching, copying, undo and redo first
 * record unfinished edits, then take a new baseline so that their own change is not picked up
 * again as an edit. The active register's state is whatever capture returns, while snaps holds the
 * others. The busy flag makes operations that check it do nothing when called from inside apply or
 * a hook.
 */
#include "processor/CompareHistory.h"

#include <algorithm>

namespace tarnwick::appkit
{
namespace
{
const juce::Identifier kWorkspace ("Workspace");
const juce::Identifier kSnaps ("Snaps");
const juce::Identifier kSnap ("Snap");
const juce::Identifier kSchemaId ("schema");
const juce::Identifier kCount ("count");
const juce::Identifier kActive ("active");
const juce::Identifier kIndex ("i");

// Marks an operation as running; nested operations (from listeners inside `apply`, or the
// owner's timer) see the flag and do nothing.
struct BusyScope
{
    explicit BusyScope (bool& f)
        : flag (f),
          before (f)
    {
        flag = true;
    }
    // Restores the earlier value instead of false, so applyEditImpl, running inside copyRegister,
    // leaves the flag set for its caller.
    ~BusyScope() { flag = before; }
    bool& flag;
    bool before;
};
} // namespace

const juce::Identifier CompareHistory::kLive ("Live");

CompareHistory::CompareHistory (Mode m, Capture cap, Apply app, Config c)
    : mode (m),
      capture (std::move (cap)),
      apply (std::move (app)),
      config (c)
{
    config.registers = std::max (1, config.registers);
    config.depth = std::max (1, config.depth);
    config.settleTicks = std::max (1, config.settleTicks);
    snaps.resize ((size_t) config.registers);
    tracks.resize ((size_t) config.registers);
    // Takes the first baseline for register 0, so capture must be usable during construction and
    // tracks must already be sized.
    reseed();
}

void CompareHistory::push (std::vector<Entry>& stack, Entry entry) const
{
    // The oldest entry goes once the limit is passed: with a depth of 64, the 65th push drops the
    // first.
    stack.push_back (std::move (entry));
    while ((int) stack.size() > config.depth)
        stack.erase (stack.begin());
}

// `state` is the one to return to, from before the change. A new step invalidates the redo stack;
// travel calls push directly because it must keep that stack.
void CompareHistory::record (Track& track, const juce::ValueTree& state, const juce::String& label, Reason reason)
{
    push (track.undo, { state, label, reason });
    track.redo.clear();
}

void CompareHistory::notify (Reason reason)
{
    if (onReason)
        onReason (reason);
    if (onCommit)
        onCommit();
}

void CompareHistory::settleOn (Track& track, const juce::ValueTree& state)
{
    track.committed = state;
    track.candidate = state;
    track.settle = 0;
}

void CompareHistory::reseed()
{
    settleOn (activeTrack(), capture());
}

// Compares content, not identity, and returns false when nothing differs or there is no baseline
// yet. The step is announced through onCommit alone, without onReason.
bool CompareHistory::commitFrom (const juce::String& label, Reason reason)
{
    auto& t = activeTrack();
    if (! t.committed.isValid())
        return false;

    auto live = capture();
    if (live.isEquivalentTo (t.committed))
        return false;

    record (t, t.committed, label, reason);
    settleOn (t, live);
    if (onCommit)
        onCommit();
    return true;
}

bool CompareHistory::commitPendingBurst()
{
    return commitFrom ({}, Reason::settled);
}

void CompareHistory::commitGesture()
{
    commitFrom (gestureLabel, Reason::gesture);
    gestureLabel.clear();
}

void CompareHistory::closeGesture()
{
    if (gestureCount != 0)
    {
        // Zeroed first, so an endGesture that arrives later for this gesture finds nothing to
        // close.
        gestureCount = 0;
        commitGesture();
    }
}

void CompareHistory::tick()
{
    if (busy)
        return;
    BusyScope scope (busy);

    auto live = capture();
    auto& t = activeTrack();

    if (! t.committed.isValid())
    {
        settleOn (t, live);
        return;
    }
    if (gestureCount > 0)
    {
        // Settling waits while a gesture is open, so a slow drag is not split into several steps.
        t.candidate = live;
        return;
    }
    if (! live.isEquivalentTo (t.candidate))
    {
        t.candidate = live;
        t.settle = 0;
        return;
    }
    // Values that moved and came back to the baseline leave no step.
    if (live.isEquivalentTo (t.committed))
        return;

    // With settleTicks at 4, the tick that sees a change sets the count to 0 and the fourth
    // unchanged tick after it records the step, about 0.4 s later at 10 Hz.
    if (++t.settle >= config.settleTicks)
    {
        record (t, t.committed, {}, Reason::settled);
        settleOn (t, live);
        if (onCommit)
            onCommit();
    }
}

void CompareHistory::beginGesture (const juce::String& label)
{
    if (busy)
        return;
    BusyScope scope (busy);

    if (gestureCount++ == 0)
    {
        // Edits made before the gesture become their own unlabelled step, so the gesture's step
        // starts from the state at its beginning. Nested gestures only raise the count and keep
        // the outermost label.
        commitPendingBurst();
        reseed();
        gestureLabel = label;
    }
}

void CompareHistory::endGesture()
{
    if (busy)
        return;
    BusyScope scope (busy);

    if (gestureCount > 0 && --gestureCount == 0)
        commitGesture();
}

void CompareHistory::switchTo (int reg)
{
    if (busy)
        return;
    BusyScope scope (busy);

    if (! isRegister (reg) || reg == active)
        return;

    // The order matters: open edits belong to the outgoing register's track, so they are recorded
    // and its snapshot stored before `active` changes.
    closeGesture();
    commitPendingBurst();
    snaps[(size_t) active] = capture();
    active = reg;
    // A register that was never filled applies nothing and starts from the present live state. A
    // filled slot is emptied, since its content is now live.
    if (auto& slot = snaps[(size_t) reg]; slot.has_value())
    {
        apply (*slot);
        slot.reset();
    }
    reseed();
    notify (Reason::switched);
}

void CompareHistory::copyRegister (int from, int to)
{
    if (busy)
        return;
    BusyScope scope (busy);

    if (! isRegister (from) || from == to)
        return;

    closeGesture();
    juce::ValueTree source;
    if (from == active)
        source = capture();
    else if (snaps[(size_t) from].has_value())
        source = *snaps[(size_t) from];
    else
        return;

    applyEditImpl (to, source, Reason::applied, {});
}

// Does not test busy, because copyRegister calls it with the flag already set.
void CompareHistory::applyEditImpl (int reg, const juce::ValueTree& tree, Reason reason, const juce::String& label)
{
    if (! isRegister (reg) || ! tree.isValid())
        return;
    BusyScope scope (busy);

    if (reg == active)
    {
        commitPendingBurst();
        auto before = capture();
        apply (tree);
        // Read back instead of trusting `tree`: if applying it changed nothing, no step is
        // recorded.
        auto after = capture();
        if (after.isEquivalentTo (before))
            return;

        auto& t = activeTrack();
        record (t, before, label, reason);
        settleOn (t, after);
        notify (reason);
        return;
    }

    commitPendingBurst();
    auto& slot = snaps[(size_t) reg];
    if (slot.has_value() && slot->isEquivalentTo (tree))
        return;
    // The replaced snapshot goes onto that register's own track, where undo reaches it once the
    // register is active. Filling an empty slot has no earlier state to record.
    if (slot.has_value())
        record (tracks[(size_t) reg], *slot, label, reason);
    // A ValueTree is a shared handle, so without the copy later changes to the source would show
    // up in the snapshot.
    slot = tree.createCopy();
    notify (reason);
}

bool CompareHistory::undo()
{
    return travel (true);
}

bool CompareHistory::redo()
{
    return travel (false);
}

// Undo takes the last undo entry and keeps the present state on the redo stack; redo is its
// mirror image and leaves the rest of the redo stack in place.
bool CompareHistory::travel (bool back)
{
    if (busy)
        return false;
    BusyScope scope (busy);

    closeGesture();
    // An edit still pending is recorded first, which clears the redo stack, so redo then returns
    // false while undo takes back that edit.
    commitPendingBurst();
    auto& t = activeTrack();
    auto& from = back ? t.undo : t.redo;
    auto& to = back ? t.redo : t.undo;
    if (from.empty())
        return false;

    auto entry = from.back();
    from.pop_back();
    // With A on the undo stack and B live, undo puts B on the redo stack and applies A. The label
    // moves along, so the step keeps its name in both directions.
    push (to, { capture(), entry.label, entry.reason });
    apply (entry.tree);
    reseed();
    notify (back ? Reason::undone : Reason::redone);
    return true;
}

juce::ValueTree CompareHistory::toTree() const
{
    juce::ValueTree tree (kWorkspace);
    tree.setProperty (kSchemaId, kSchema, nullptr);
    tree.setProperty (kCount, config.registers, nullptr);
    tree.setProperty (kActive, juce::jlimit (0, config.registers - 1, active), nullptr);

    juce::ValueTree live (kLive);
    live.appendChild (capture(), nullptr);
    tree.appendChild (live, nullptr);

    juce::ValueTree snapsTree (kSnaps);
    for (int i = 0; i < config.registers; ++i)
    {
        juce::ValueTree snap (kSnap);
        snap.setProperty (kIndex, i, nullptr);
        // The active register's entry stays childless because its state is under "Live"; an
        // unfilled register's entry is childless too. The copy is needed because a ValueTree can
        // have only one parent.
        if (i != active && snaps[(size_t) i].has_value())
            snap.appendChild (snaps[(size_t) i]->createCopy(), nullptr);
        snapsTree.appendChild (snap, nullptr);
    }
    tree.appendChild (snapsTree, nullptr);
    return tree;
}

bool CompareHistory::newerSchema (const juce::ValueTree& tree)
{
    // A missing schema property reads as 0 and so does not count as newer.
    return tree.hasType (kWorkspace) && (int) tree.getProperty (kSchemaId, 0) > kSchema;
}

bool CompareHistory::readable (const juce::ValueTree& tree)
{
    if (! tree.hasType (kWorkspace))
        return false;
    auto live = tree.getChildWithName (kLive);
    return live.isValid() && live.getNumChildren() > 0;
}

bool CompareHistory::fromTree (const juce::ValueTree& tree)
{
    if (busy || ! readable (tree))
        return false;
    // A newer schema is applied as far as its names are known here (so that a session saved by
    // a newer version still opens), and reported as not accepted.
    const bool accepted = ! newerSchema (tree);
    BusyScope scope (busy);

    gestureCount = 0;
    gestureLabel.clear();

    const int wanted = tree.getProperty (kActive, 0);
    // Set before the snapshots are read, since the loop skips the active register's entry. An
    // index out of range falls back to register 0.
    active = isRegister (wanted) ? wanted : 0;

    for (auto& slot : snaps)
        slot.reset();
    for (const auto& snap : tree.getChildWithName (kSnaps))
    {
        const int i = snap.getProperty (kIndex, -1);
        if (isRegister (i) && i != active && snap.getNumChildren() > 0)
            snaps[(size_t) i] = snap.getChild (0).createCopy();
    }

    apply (tree.getChildWithName (kLive).getChild (0).createCopy());

    // The old steps belong to the replaced session. The reseed that follows gives only the active
    // track a baseline; other tracks get theirs when switched to.
    for (auto& t : tracks)
        t = Track {};
    reseed();
    notify (Reason::restored);
    return accepted;
}
} // namespace tarnwick::appkit
