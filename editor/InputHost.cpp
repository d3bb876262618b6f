/*
 * Creates the shared hooks on first use and returns them.
 */
#include "editor/InputHost.h"

namespace solvane::ui
{
InputHost& InputHost::installed()
{
    static InputHost host;
    return host;
}
} // namespace solvane::ui
