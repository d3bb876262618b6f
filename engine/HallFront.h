#pragma once

#include "engine/SlopeSwitch.h"
#include "engine/Svf.h"

#include "engine/DspUtil.h"

#include <cstdint>
#include <vector>

namespace tarnwick::space::engines {

// The hall's input stage: the mid of the two inputs through a pre-delay of at
// least one sample, then a low cut of 6, 12 or 24 dB per octave, switched with
// a short crossfade.
class Front
{
public:
    void prepare(double sampleRate);
    void set(double predelayMs, double lowcutHz, int slope, bool snap);
    class Run;
    void flushFilters();
    void reset();

    int delaySamples() const { return delay; }

private:
    std::vector<float> ring = std::vector<float>(16, 0.0f);
    uint32_t mask = 15;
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
    explicit Run(Front& f)
        : front(f), ring(f.ring.data()), mask(f.mask), writePos(f.writePos), delay(static_cast<uint32_t>(f.delay)),
          onePole(f.onePole), lastIn(f.lastIn), lastOut(f.lastOut), hp12(f.hp12), hp24a(f.hp24a), hp24b(f.hp24b)
    {
    }

    float tick(float left, float right)
    {
        const float x = ring[(writePos - delay) & mask];
        ring[writePos & mask] = flushTiny((left + right) * 0.5f);
        ++writePos;

        float outputs[4];
        outputs[0] = x;
        const float y6 = onePole * lastOut + (x - lastIn) * (1.0f + onePole) / 2.0f;
        lastIn = x;
        lastOut = flushTiny(y6);
        outputs[1] = y6;
        outputs[2] = static_cast<float>(hp12.tick(x));
        const float stage = static_cast<float>(hp24a.tick(x));
        outputs[3] = static_cast<float>(hp24b.tick(stage));
        return front.slope.out(outputs);
    }

    void end()
    {
        front.writePos = writePos;
        front.lastIn = lastIn;
        front.lastOut = lastOut;
        hp12.store(front.hp12);
        hp24a.store(front.hp24a);
        hp24b.store(front.hp24b);
    }

private:
    Front& front;
    float* ring;
    uint32_t mask, writePos, delay;
    float onePole, lastIn, lastOut;
    Svf::Local hp12, hp24a, hp24b;
};

} // namespace tarnwick::space::engines
