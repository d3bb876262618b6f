#include "Support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace juce
{
// JUCE's own step of the Linux message loop (the plug-in wrappers use it the same way).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace solvane::tests
{
namespace
{
std::string makeHome()
{
    char pattern[] = "/tmp/solvane-processor-tests-XXXXXX";
    const char* dir = mkdtemp (pattern);
    std::string path = dir != nullptr ? dir : "/tmp/solvane-processor-tests";
    setenv ("HOME", path.c_str(), 1);
    std::atexit ([]
                 {
        std::error_code ignored;
        std::filesystem::remove_all (std::getenv ("HOME"), ignored); });
    return path;
}

// Set before main runs, ahead of anything that looks at the home folder.
const std::string homePath = makeHome();
} // namespace

juce::File home()
{
    return juce::File (homePath);
}

void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (milliseconds > 0)
            juce::Thread::sleep (5);
    } while (juce::Time::getMillisecondCounter() < end);
}
} // namespace solvane::tests
