#pragma once
// A test program that links TestHome.cpp gets a home folder of its own: HOME points into a
// fresh folder under /tmp for the whole run (set before main), so settings files and sample
// folders never touch the real ones; the folder is removed at exit.
#include <juce_core/juce_core.h>

namespace solvane::tests
{
juce::File home();
} // namespace solvane::tests
