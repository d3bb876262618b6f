#pragma once

#include "engine/DelayRing.h"
#include "engine/SlopeSwitch.h"
#include "engine/Svf.h"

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

// The front over a run of samples, with its delay positions and its 6 dB section held in
// locals so that they stay in registers; `end` stores them back. The three second-order
// sections are run by the caller (12 dB on the delayed sample, 24 dB as two in a row), as
// lanes of its own vectors.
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
          lastOut (f.lastOut)
    {
    }

    // The pre-delayed mid for one sample of input.
    float delayed (float left, float right)
    {
        const float x = ring[(writePos - delay) & mask];
        ring[writePos & mask] = flushTiny ((left + right) * 0.5f);
        ++writePos;
        return x;
    }

    // The 6 dB low cut of the delayed mid.
    float sixDb (float x)
    {
        const float y6 = onePole * lastOut + (x - lastIn) * (1.0f + onePole) / 2.0f;
        lastIn = x;
        lastOut = flushTiny (y6);
        return y6;
    }

    // The output of the chosen slope (crossfading while the choice changes).
    float choose (float x, float y6, float y12, float y24)
    {
        if (front.slope.settled) // without going through memory
        {
            const int index = front.slope.index;
            return index == 0 ? x : index == 1 ? y6
                                : index == 2   ? y12
                                               : y24;
        }
        const float outputs[4] = { x, y6, y12, y24 };
        return front.slope.out (outputs);
    }

    Svf* highPass12() const { return &front.hp12; }
    Svf* highPass24First() const { return &front.hp24a; }
    Svf* highPass24Second() const { return &front.hp24b; }

    void end()
    {
        front.writePos = writePos;
        front.lastIn = lastIn;
        front.lastOut = lastOut;
    }

private:
    Front& front;
    float* ring;
    uint32_t mask, writePos, delay;
    float onePole, lastIn, lastOut;
};

} // namespace tarnwick::space::engines
