// The editor's 30 Hz tick: the one-off start hooks, storing a changed size, the PRO fold, and
// the pull of the processor's and workspace's state into the controls.
#include "editor/SolvaneEditor.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace solvane
{
namespace
{
bool atLeastHalf (const juce::RangedAudioParameter* p) { return p != nullptr && p->getValue() >= 0.5f; }
} // namespace

void SolvaneEditor::timerCallback()
{
    // Both sets of start hooks need a real window on screen, since they set the editor's size, go
    // full screen or minimise the peer. Ticks before that leave the flags alone, so the hooks wait
    // for a later tick.
    const bool onScreen = getPeer() != nullptr && isShowing();
    if (! perfHooksDone && onScreen)
    {
        // The flag goes up before the call, so a tick that arrives while the hooks are running
        // can't start them again. The start hooks below do the same.
        perfHooksDone = true;
        runPerfHooks();
    }
    if (! startHooksDone && onScreen)
    {
        startHooksDone = true;
        runStartHooks();
    }

    const bool cornerDown = resizableCorner != nullptr && resizableCorner->isMouseButtonDown();
    // Nothing is stored while the corner is held. After its release a dragged size is stored at
    // once; a size changed in another way must first rest for 0.5 s, which keeps a run of window
    // changes from being written step by step. userSizedAt is in seconds of this same clock.
    if (! cornerDown && userSized
        && (cornerDragged || juce::Time::getMillisecondCounterHiRes() / 1000.0 - userSizedAt >= 0.5))
        saveSize();

    foldStep();
    pull();
    pushLoad();
    showFullScreenGlyph();

    // At 30 ticks a second this prints about once a second. The counter moves only while skyLog is
    // on, because the test stops at its first half.
    if (skyLog && ++logTicks % 30 == 0)
    {
        const auto s = sky->status();
        std::fprintf (stderr, "sky: frames %d, %s %.2f ms, scale %.1f, %s; editor %dx%d, canvas %d wide, full screen %d\n",
                      s.frames, s.gpu ? "gpu" : "cpu", s.ms, s.scale, s.state.toRawUTF8(), getWidth(), getHeight(),
                      canvas.getWidth(), inStandalone() && isFullScreen() ? 1 : 0);
    }
}

void SolvaneEditor::runPerfHooks()
{
    const auto vars = ui::startvars::read (ui::startvars::fromProcess);
    if (vars.knobHz > 0)
    {
        auto* param = amount.parameter();
        const bool moves = vars.knobMoves;
        // The callback keeps plain pointers to the editor and the parameter, so perfTimer must not
        // outlive either of them.
        perfTimer = std::make_unique<ui::TimedCallback> ([this, param, moves]
                                                         {
                                                             // The sine swings the value between 0.05 and 0.95,
                                                             // clear of both ends, with a period of about 3.1 s
                                                             // (2 pi / 0.002 ms). Without knobMoves the knob is
                                                             // still repainted at the same rate, with its value
                                                             // untouched.
                                                             if (moves && param != nullptr)
                                                                 param->setValueNotifyingHost (0.5f + 0.45f * (float) std::sin (0.002 * juce::Time::getMillisecondCounterHiRes()));
                                                             amount.repaint(); });
        perfTimer->startTimerHz (vars.knobHz);
    }
    // The editor may be closed before the delay is over, so the call holds a SafePointer and looks
    // up the peer only when it fires.
    if (vars.minimiseMs > 0)
        juce::Timer::callAfterDelay (vars.minimiseMs, [safe = juce::Component::SafePointer<SolvaneEditor> (this)]
                                     {
                                         if (safe != nullptr)
                                             if (auto* peer = safe->getPeer())
                                                 peer->setMinimised (true); });
}

void SolvaneEditor::runStartHooks()
{
    // A size the user chose is kept; only an editor without one is fitted to the screen.
    if (! userSized)
        fitToScreen();
    const auto vars = ui::startvars::read (ui::startvars::fromProcess);
    if (vars.fullScreen && inStandalone())
        enterFullScreen();
    if (vars.openAsked)
        juce::Timer::callAfterDelay (1500, [safe = juce::Component::SafePointer<SolvaneEditor> (this), word = vars.open]
                                     {
                                         if (safe != nullptr)
                                             safe->runWord (word); });
}

void SolvaneEditor::runWord (ui::startvars::OpenWord word)
{
    using W = ui::startvars::OpenWord;
    switch (word)
    {
        case W::kFull: enterFullScreen(); break;
        case W::kSetup: showSetup(); break;
        case W::kInput: showInputMenu(); break;
        case W::kRetry:
            sky->tryAgain();
            sky->build (sky->forced());
            break;
        case W::kSky:
        {
            // Switches the stored sky mode, and three seconds later back to the mode that the
            // switch found (a stored "live" comes back as "live").
            auto found = std::make_shared<std::optional<SkySlot::Mode>>();
            // Both delayed calls get a copy of this lambda, but the copies share one `found`. The
            // first call fills it and the second reads it: a stored off goes to automatic and back
            // to off, and another mode goes to off and back.
            auto flip = [safe = juce::Component::SafePointer<SolvaneEditor> (this), found]
            {
                if (safe == nullptr)
                    return;
                auto& s = *safe->sky;
                if (! found->has_value())
                {
                    *found = s.storedMode();
                    s.setMode (**found == SkySlot::Mode::off ? SkySlot::Mode::automatic : SkySlot::Mode::off);
                }
                else
                {
                    s.setMode (**found);
                }
                s.build (s.forced());
            };
            // Even with no delay the call comes from a timer, after runWord has returned.
            juce::Timer::callAfterDelay (0, flip);
            juce::Timer::callAfterDelay (3000, flip);
            break;
        }
        case W::kLoad: showLoadPanel(); break;
        case W::kAbout:
            if (stamp.onClick)
                stamp.onClick();
            break;
        case W::kNone: break;
    }
}

// Copies state one way, from the processor and workspace into the controls, and repaints or lays
// out only what differs from the last tick. This keeps an idle editor cheap at 30 Hz.
void SolvaneEditor::pull()
{
    for (auto* k : knobs())
        k->refresh();

    const bool frozen = atLeastHalf (freeze.handle.param);
    if (frozen != freeze.on)
    {
        freeze.on = frozen;
        freeze.repaint();
    }
    const bool bypassed = atLeastHalf (processor.bypass);
    if (bypassed != power.on)
    {
        power.on = bypassed;
        power.repaint();
    }

    // The three flags are read once into one array, so the comparison and the visibility below use
    // the same values even if another thread changes a flag meanwhile. voiceB and bLevel share the
    // first flag.
    const std::array<bool, 3> rows { workspace->showVoiceB.load(), workspace->showBloom.load(), workspace->showDuck.load() };
    // rowsSeen forces the first pass through, even when the flags happen to equal the initial
    // rowsShown.
    if (! rowsSeen || rows != rowsShown)
    {
        rowsShown = rows;
        rowsSeen = true;
        voiceB.setVisible (rows[0]);
        bLevel.setVisible (rows[0]);
        bloom.setVisible (rows[1]);
        duck.setVisible (rows[2]);
        layout();
    }

    const bool pro = workspace->pro.load();
    if (! proSeen || pro != proShown)
    {
        proShown = pro;
        proSeen = true;
        if (proStrip.on != pro || proStrip.open != proOpen)
        {
            proStrip.on = pro;
            proStrip.open = proOpen;
            proStrip.repaint();
        }
        if (proSwitch.on != pro)
        {
            proSwitch.on = pro;
            proSwitch.repaint();
        }
        // Only the opacity changes here; the knobs are not disabled by it.
        for (auto* k : { &voiceB, &bLevel, &predelay, &bloom, &mod, &density, &lowCut, &duck, &output })
            k->setAlpha (pro ? 1.0f : 0.45f);
    }

    pullChrome();
    sky->follow (processor.chainParams());
    pullPlay();
    pullInputWords();
}

void SolvaneEditor::pushLoad()
{
    const int latency = processor.getLatencySamples();
    const double rate = processor.loadMeter.sampleRate.load (std::memory_order_relaxed);
    // A negative stage count gives a load of 0 and the meter's total is not asked for.
    const float load = processor.loadMeter.stageCount < 0 ? 0.0f : processor.loadMeter.total();
    // The comparison is with the values last shown, which change only when this test passes, so a
    // slow drift adds up until it counts as a change.
    if (! loadChanged (loadShown, latency, load))
        return;
    // 480 samples at 48000 Hz give 10 ms. A rate of 0 gives 0 ms instead of a division by zero.
    loadShown = { latency, rate > 0.0 ? latency * 1000.0 / rate : 0.0, load };
    perf.latencySamples = latency;
    perf.latencyMs = (float) loadShown.latencyMs;
    perf.load = load;
    perf.stageLoads.clear();
    perf.repaint();
}
} // namespace solvane
