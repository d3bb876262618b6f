/*
 * Passes the caller's resolver to loadGl and returns its result unchanged.
 */
#include "sky/GlLoad.h"

#include "sky/GlApi.h"

namespace solvane::gpu
{
bool loadGlFrom (const std::function<void*(const char*)>& resolve)
{
    return loadGl (resolve);
}
} // namespace solvane::gpu
