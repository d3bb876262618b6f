/*
 * Resolves the listed GL functions by name into a fresh table and copies it over the shared one
 * only when no required function is absent. A failed load therefore leaves whatever gl() held
 * before.
 */
#include "sky/GlApi.h"

namespace solvane::gpu
{
Gl& gl()
{
    static Gl table;
    return table;
}

bool loadGl (const std::function<void*(const char*)>& resolve, const char** missing)
{
    Gl fresh;
    const char* absent = nullptr;
// Only the first absent name is kept, though the lookups go on.
#define SOLVANE_GL_LOAD(type, name)                             \
    fresh.name = reinterpret_cast<type> (resolve ("gl" #name)); \
    if (fresh.name == nullptr && absent == nullptr)             \
        absent = "gl" #name;
    SOLVANE_GL_FUNCTIONS (SOLVANE_GL_LOAD)
#undef SOLVANE_GL_LOAD
#define SOLVANE_GL_LOAD_OPTIONAL(type, name) fresh.name = reinterpret_cast<type> (resolve ("gl" #name));
    SOLVANE_GL_OPTIONAL (SOLVANE_GL_LOAD_OPTIONAL)
#undef SOLVANE_GL_LOAD_OPTIONAL
    if (missing != nullptr)
        *missing = absent;
    if (absent != nullptr)
        return false;
    fresh.loaded = true;
    gl() = fresh;
    return true;
}
} // namespace solvane::gpu
