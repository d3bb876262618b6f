#pragma once

namespace tarnwick::space::engines
{

// Abstract base of the reverb engines: a stereo processor that can be silenced
// without losing its settings. Used from one thread at a time.
class Engine
{
public:
    virtual ~Engine() = default;

    // Clears every line and state; settings stay.
    virtual void reset() = 0;

    // Processes n samples from the two inputs into the two outputs.
    virtual void run (const float* inL, const float* inR, float* outL, float* outR, int n) = 0;
};

} // namespace tarnwick::space::engines
