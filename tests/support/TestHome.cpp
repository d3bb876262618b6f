#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>

namespace solvane::tests
{
namespace
{
std::string makeHome()
{
    char pattern[] = "/tmp/solvane-tests-XXXXXX";
    const char* dir = mkdtemp (pattern);
    std::string path = dir != nullptr ? dir : "/tmp/solvane-tests";
    setenv ("HOME", path.c_str(), 1);
    // JUCE looks for the settings folder here first.
    setenv ("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
    std::atexit ([]
                 {
        std::error_code ignored;
        std::filesystem::remove_all (std::getenv ("HOME"), ignored); });
    return path;
}

// Set before main runs, ahead of anything that looks at the home folder.
const std::string homePath = makeHome();
} // namespace

const std::string& homeFolder()
{
    return homePath;
}
} // namespace solvane::tests
