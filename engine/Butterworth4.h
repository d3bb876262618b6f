#pragma once

#include "engine/Svf.h"

namespace tarnwick::space::engines
{

// Fourth-order Butterworth low-pass (two Svf sections in cascade) whose corner
// drops at once but rises only after a delay, so that a falling cut-off never
// lets a burst of highs through while a rising one waits for the signal to settle.
struct Butterworth4
{
    Svf first, second;
    double corner = 0.0;        // corner in effect (Hz); 0 until one is set
    double pendingCorner = 0.0; // corner last asked for
    int countdown = 0;          // samples until a raised corner applies, 0 when nothing waits

    // Sets both sections' sample rate and channels and clears their states.
    void prepare (double rate, int numChannels);

    // Asks for a corner: a lower one (or any with snap) applies now, a higher one
    // after delaySamples.
    void setCorner (double f, bool snap, int delaySamples);

    // Called at each 64-sample grid point: counts a postponed corner down and
    // applies it when its time has come.
    void advance();

    // Cancels a postponed change, applying its corner now.
    void settle();

    // Zeroes the states of both sections.
    void clear();

    // Flush rule on both sections.
    void flush();

    // One sample of channel c through both sections, each output rounded to float.
    float tick (float x, int c = 0)
    {
        const float y = static_cast<float> (first.tick (x, c));
        return static_cast<float> (second.tick (y, c));
    }

private:
    void apply (double f);
};

} // namespace tarnwick::space::engines
