#pragma once
// Loads the sky renderer's GL table through a resolver, for callers that must not see the GL
// headers the table is declared with (JUCE's OpenGL module brings its own).
#include <functional>

namespace solvane::gpu
{
bool loadGlFrom (const std::function<void*(const char*)>& resolve);
} // namespace solvane::gpu
