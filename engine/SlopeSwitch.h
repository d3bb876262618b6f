#pragma once

#include <cmath>

namespace tarnwick::space::engines
{

// Chooses one of four filter outputs and crossfades (3 ms) when the choice changes.
struct SlopeSwitch
{
    static constexpr int kSlope[4] = { 0, 6, 12, 24 }; // dB per octave of each index

    float weight[4] = { 0.0f, 0.0f, 1.0f, 0.0f };
    float coeff = 1.0f;
    int index = 2;
    bool settled = true;

    void prepare (double sampleRate)
    {
        coeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.003 * sampleRate)));
    }

    // Jumps to the current index.
    void settle()
    {
        for (int k = 0; k < 4; ++k)
            weight[k] = k == index ? 1.0f : 0.0f;
        settled = true;
    }

    float out (const float (&outputs)[4])
    {
        if (settled)
            return outputs[index];
        float sum = 0.0f;
        bool arrived = true;
        for (int k = 0; k < 4; ++k)
        {
            const float aim = k == index ? 1.0f : 0.0f;
            weight[k] += (aim - weight[k]) * coeff;
            if (weight[k] != 0.0f)
                sum += weight[k] * outputs[k];
            if (std::fabs (weight[k] - aim) > 1e-4f)
                arrived = false;
        }
        if (arrived)
            settle();
        return sum;
    }
};

} // namespace tarnwick::space::engines
