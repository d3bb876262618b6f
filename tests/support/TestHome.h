#pragma once
// A test program that links TestHome.cpp gets a home folder of its own: HOME (and the
// configuration folder XDG_CONFIG_HOME inside it) point into a fresh folder under /tmp for the whole run (set before main), so settings files and sample
// folders never touch the real ones; the folder is removed at exit.
#include <string>

namespace solvane::tests
{
// The folder HOME points to.
const std::string& homeFolder();
} // namespace solvane::tests
