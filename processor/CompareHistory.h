#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>
#include <vector>

namespace tarnwick::appkit
{
// A/B compare registers with an undo and a redo track per register. The active register is the
// live parameter state; the others are stored snapshots. Changes are picked up by a 10 Hz tick
// once they have settled, parameter gestures become one labelled step each, and switching,
// copying, presets, undo and redo are steps of their own. Message thread only.
class CompareHistory
{
public:
    enum class Mode : int
    {
        perRegister = 1
    };

    enum class Reason : int
    {
        settled = 0,
        switched = 1,
        undone = 2,
        redone = 3,
        applied = 4,
        restored = 5,
        gesture = 6
    };

    struct Config
    {
        int registers = 4;
        int depth = 64;
        int settleTicks = 4;
    };

    struct Entry
    {
        juce::ValueTree tree;
        juce::String label;
        Reason reason = Reason::settled;
    };

    struct Track
    {
        std::vector<Entry> undo;
        std::vector<Entry> redo;
        juce::ValueTree committed;
        juce::ValueTree candidate;
        int settle = 0;
    };

    using Capture = std::function<juce::ValueTree()>;
    using Apply = std::function<void (const juce::ValueTree&)>;

    CompareHistory (Mode mode, Capture capture, Apply apply, Config config);

    void tick();
    void switchTo (int reg);
    void copyRegister (int from, int to);
    bool undo();
    bool redo();
    void applyEditImpl (int reg, const juce::ValueTree& tree, Reason reason, const juce::String& label);

    void beginGesture (const juce::String& label);
    void endGesture();
    // Records an open gesture as its step; the switch, copy, undo, redo and preset operations
    // do this first.
    void closeGesture();

    bool commitPendingBurst();
    void reseed();
    void commitGesture();

    // The "Workspace" tree of the plug-in state. fromTree applies every readable tree and
    // returns whether it was accepted: false for a newer schema, which is applied all the same.
    juce::ValueTree toTree() const;
    bool fromTree (const juce::ValueTree& tree);
    // Whether fromTree would apply this tree: a "Workspace" with a "Live" state that has content.
    static bool readable (const juce::ValueTree& tree);
    // Whether the tree is a "Workspace" written by a newer schema than this code knows.
    static bool newerSchema (const juce::ValueTree& tree);

    bool isRegister (int reg) const { return reg >= 0 && reg < config.registers; }
    Track& activeTrack() { return tracks[(size_t) active]; }
    const Track& activeTrack() const { return tracks[(size_t) active]; }

    // Open gestures, the open gesture's label, and whether an operation is running.
    int openGestures() const noexcept { return gestureCount; }
    const juce::String& openGestureLabel() const noexcept { return gestureLabel; }
    bool isBusy() const noexcept { return busy; }

    static constexpr int kSchema = 1;
    // The child of the "Workspace" tree that holds the live parameter state.
    static const juce::Identifier kLive;

    // Members in construction order; the owner installs the hooks, the editor reads the
    // registers and their tracks.
    std::function<void (Reason)> onReason;
    std::function<void()> onCommit;
    Mode mode;

private:
    Capture capture;
    Apply apply;

public:
    Config config;
    std::vector<std::optional<juce::ValueTree>> snaps;
    int active = 0;
    std::vector<Track> tracks;

private:
    int gestureCount = 0;
    juce::String gestureLabel;
    bool busy = false;

    // The track's committed and candidate states become `state`, with the settle count reset.
    static void settleOn (Track& track, const juce::ValueTree& state);
    void record (Track& track, const juce::ValueTree& state, const juce::String& label, Reason reason);
    void push (std::vector<Entry>& stack, Entry entry) const;
    bool commitFrom (const juce::String& label, Reason reason);
    bool travel (bool back);
    void notify (Reason reason);
};
} // namespace tarnwick::appkit
