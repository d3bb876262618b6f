#pragma once

#include "engine/SlopeSwitch.h"
#include "engine/Svf.h"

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
    float tick(float left, float right);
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

} // namespace tarnwick::space::engines
