#pragma once

// Constants shared across the DSP.
namespace tarnwick::space::engines
{

inline constexpr double kPi = 3.141592653589793;

// Values below this in magnitude are stored as 0 in every delay line and filter state.
inline constexpr double kTiny = 1e-15;
// The same as a float: no float lies between the two, so either gives the same verdicts.
inline constexpr float kTinyFloat = 1e-15f;

// The lowest tone (Hz) the engine looks the hall's decay gain up for: the tone whose
// damping corner (0.27 of the tone) meets the hall's 2000 Hz damping floor.
inline constexpr double kToneAtDampFloor = 7407.407407407407;

} // namespace tarnwick::space::engines
