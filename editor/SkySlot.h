#pragma once
// The sky behind the face, as the editor drives it: built and rebuilt, placed, fed the chain
// parameters on every tick, asked whether it draws the ground and paces the tick, and asked
// for its state by the Setup menu and the sky log. The slot of this build shows the live sky
// where OpenGL may and can be used, else the picture sky; the editor paints the ground under
// anything but the live sky.
#include "engine/ChainParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace solvane
{
class SolvaneProcessor;

class SkySlot
{
public:
    enum class Mode
    {
        automatic,
        live,
        off
    };

    // What the sky's state reads like on the sky log line.
    struct Status
    {
        int frames = 0;
        bool gpu = false;
        double ms = 0.0;
        double scale = 0.0;
        juce::String state; // "GL", "STILL: " + reason, "PICTURES"
    };

    // What a sky is built on: the editor (the drawing target), its canvas (the sky's parent),
    // the processor (the chain parameters and the published meters), the editor's tick (for
    // a host that paces it) and a switch for the editor's own 30 Hz timer.
    struct Context
    {
        juce::Component& editor;
        juce::Component& canvas;
        SolvaneProcessor& processor;
        std::function<void()> tick;
        std::function<void (bool)> runOwnTimer;
    };

    virtual ~SkySlot() = default;

    // Tears the sky down and builds it again; with `forcedPictures` without trying OpenGL.
    virtual void build (bool /*forcedPictures*/)
    {
        if (context.runOwnTimer)
            context.runOwnTimer (true);
    }
    // Lets go of OpenGL before the editor goes.
    virtual void detach() {}
    // The sky's area on the canvas and the canvas's scale.
    virtual void place (juce::Rectangle<int>, const juce::AffineTransform&) {}
    // The chain parameters of this tick; the sky hands on what changed.
    virtual void follow (const tarnwick::space::solvane::ChainParams&) {}
    // Whether OpenGL draws the ground under the components (else the editor paints it).
    virtual bool drawsGround() const { return false; }

    // The Setup menu's sky section: shown only when a sky is present.
    virtual bool present() const { return false; }
    virtual bool forced() const { return false; }
    virtual Mode storedMode() { return Mode::automatic; }
    virtual void setMode (Mode) {}
    virtual void tryAgain() {}
    virtual juce::String note() const { return {}; }
    virtual Status status() const { return {}; }

    // The slot of this build: the live sky, the pictures or the still.
    static std::unique_ptr<SkySlot> make (Context context);

protected:
    explicit SkySlot (Context context)
        : context (std::move (context))
    {
    }
    Context context;
};
} // namespace solvane
