#pragma once
// Counts the X errors that reach the process's error handler while it lives: a handler of its
// own in place of the one before, put back at the end. Kept apart from JUCE's headers.
namespace solvane::tests
{
class XErrorCount
{
public:
    XErrorCount();
    ~XErrorCount();
    XErrorCount (const XErrorCount&) = delete;
    XErrorCount& operator= (const XErrorCount&) = delete;

    // Errors so far, and the request code of the last one (0 when none).
    int errors() const;
    int lastRequest() const;
};
} // namespace solvane::tests
