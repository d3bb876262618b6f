#include "engine/PitchShifter.h"

namespace tarnwick::pitch {
bool PitchShifter::prepare(double, int, int) { return false; }
bool PitchShifter::process(float* const*, int, int) { return false; }
void PitchShifter::setSemitones(float) {}
void PitchShifter::reset() {}
} // namespace tarnwick::pitch
