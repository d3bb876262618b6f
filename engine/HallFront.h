#pragma once

#include "engine/DelayRing.h"
#include "engine/SlopeSwitch.h"
#include "engine/Svf.h"
#include "engine/SvfLanes.h"

#include "engine/DspUtil.h"

#include <cstdint>

namespace tarnwick::space::engines
{

// The hall's input stage: the mid of the two inputs through a pre-delay of at
// least one sample, then a low cut of 6, 12 or 24 dB per octave, switched with
// a short crossfade.
class Front
{
public:
    void prepare (double sampleRate);
    void set (double predelayMs, double lowcutHz, int slope, bool snap);
    class Run;
    void flushFilters();
    void reset();

    int delaySamples() const { return delay; }

private:
    DelayRing ring;
    uint32_t writePos = 0;
    int delay = 1;
    double sampleRate = 48000.0;
    double lowcut = -1.0;
    Svf hp12, hp24a, hp24b;
    float onePole = 0.0f;
    float lastIn = 0.0f, lastOut = 0.0f;
    SlopeSwitch slope;
};

// The front over a run of samples, with its filter states and positions held in locals
// so that they stay in registers; `end` stores them back.
class Front::Run
{
public:
    explicit Run (Front& f)
        : front (f),
          ring (f.ring.data()),
          mask (f.ring.mask()),
          writePos (f.writePos),
          delay (static_cast<uint32_t> (f.delay)),
          onePole (f.onePole),
          lastIn (f.lastIn),
          lastOut (f.lastOut),
          hp24b (f.hp24b)
    {
        pair.load (&f.hp12, &f.hp24a);
    }

    float tick (float left, float right)
    {
        const float x = ring[(writePos - delay) & mask];
        ring[writePos & mask] = flushTiny ((left + right) * 0.5f);
        ++writePos;

        const float y6 = onePole * lastOut + (x - lastIn) * (1.0f + onePole) / 2.0f;
        lastIn = x;
        lastOut = flushTiny (y6);
        // The 12 dB section and the first 24 dB one hear the same sample: one vector.
        const SvfLanes::Doubles both = pair.step (SvfLanes::Doubles { x, x });
        const float y12 = static_cast<float> (both[0]);
        const float stage = static_cast<float> (both[1]);
        const float y24 = static_cast<float> (hp24b.tick (stage));
        if (front.slope.settled) // the chosen output, without going through memory
        {
            const int index = front.slope.index;
            return index == 0 ? x : index == 1 ? y6
                                : index == 2   ? y12
                                               : y24;
        }
        const float outputs[4] = { x, y6, y12, y24 };
        return front.slope.out (outputs);
    }

    void end()
    {
        front.writePos = writePos;
        front.lastIn = lastIn;
        front.lastOut = lastOut;
        pair.store (&front.hp12, &front.hp24a);
        hp24b.store (front.hp24b);
    }

private:
    Front& front;
    float* ring;
    uint32_t mask, writePos, delay;
    float onePole, lastIn, lastOut;
    SvfLanes pair; // hp12, hp24a
    Svf::Local hp24b;
};

} // namespace tarnwick::space::engines
