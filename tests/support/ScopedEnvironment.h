#pragma once
// Sets an environment variable for the life of the object and puts back what was there.
#include <cstdlib>
#include <string>

namespace solvane::tests
{
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameIn, const char* value)
        : name (nameIn)
    {
        if (const char* old = getenv (name))
            previous = old, hadPrevious = true;
        setenv (name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (hadPrevious)
            setenv (name, previous.c_str(), 1);
        else
            unsetenv (name);
    }
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::string previous;
    bool hadPrevious = false;
};
} // namespace solvane::tests
