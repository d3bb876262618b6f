#pragma once

#include <cstdint>

// The hall's measured decay gains over a grid of decay times and tone corners,
// their lookup, and the hall's output tap tables.
namespace tarnwick::space::engines
{

namespace table
{

// Decay times of the main grid: 0.4 * 25^(i / 10) s.
inline constexpr double kT[11] = { 0.4, 0.551891864584486, 0.7614615754863515, 1.0506111217615068,
                                   1.4495593273553913, 2.0, 2.75945932292243, 3.807307877431757,
                                   5.253055608807536, 7.247796636776956, 10.0 };

// Tone corners of the grid's columns (Hz).
inline constexpr double kTone[8] = { 1500, 2200, 3300, 5000, 7500, 11000, 16000, 20000 };

// Decay gains, [line 0..6][decay row 0..10][tone column 0..7].
extern const double kDecay[616];

// Decay times below the grid: 0.4 * 25^(-(i + 1) / 10) s.
inline constexpr double kTLow[4] = { 0.2899118654710782, 0.21012222435230138, 0.1522923150972703,
                                     0.11037837291689719 };

// Decay gains below the grid, [line 4..6][low row 0..3][tone column 0..7].
extern const double kDecayLow[96];

// Lengths of the hall's alternative onset sections (ms).
inline constexpr double kOnMs[8] = { 0.7, 1.0, 1.45, 2.1, 3.0, 4.3, 6.2, 9.0 };

} // namespace table

// One output tap of the hall.
struct HallTap
{
    uint32_t line; // tank line read: 0 delay 1 L, 1 delay 1 R, 2 all-pass 2 L, 3 all-pass 2 R, 4 delay 2 L, 5 delay 2 R
    int32_t delay; // samples at 29761 Hz
    float gainDb;
    float sign;  // +1 or -1
    float modMs; // wander depth in ms, 0 for a fixed tap
};

inline constexpr int kHallTapCount = 10;
extern const HallTap kHallTapsL[kHallTapCount];
extern const HallTap kHallTapsR[kHallTapCount];

// Decay gain of a line (0..6) for decay time t (s) and tone (Hz), interpolated
// in log10(gain) x decay time; below 0.4 s lines 4..6 continue in lowCoeff.
double tableCoeff (int line, double t, double tone);

// The lookup below the main grid, for lines 4..6.
double lowCoeff (int line, double t, double tone);

} // namespace tarnwick::space::engines
