#pragma once

namespace tarnwick::space::engines
{

// The hall's settings, as the engine hands them on.
struct Knobs
{
    double predelay = 10.0;   // ms
    double lowcut = 150.0;    // Hz
    double tone = 5000.0;     // Hz
    double density = 1.0;     // 0..1 nominal
    double mod = 1.0;         // 0..1 nominal
    int lowcutSlope = 12;     // dB per octave
    double highcut = 20000.0; // Hz
    int highcutSlope = 6;     // dB per octave
    double bassRatio = 1.0;
};

} // namespace tarnwick::space::engines
