/*
 * Counts nested gestures in `depth`, so that only the outermost begin and end reach the host and
 * the hook: begin, begin, end, end takes depth through 1, 2, 1, 0 and sends one pair. A move hands
 * an open gesture over to the new handle.
 */
#include "editor/Handle.h"

#include <utility>

namespace solvane::params
{
Handle::Handle (juce::RangedAudioParameter* p, Hook hook)
    : param (p),
      onGesture (std::move (hook))
{
}

Handle::Handle (Handle&& other) noexcept
    : param (other.param),
      onGesture (std::move (other.onGesture)),
      depth (other.depth)
{
    other.onGesture = nullptr;
    // With its depth at 0 the source's destructor can't end the gesture that this handle now owns.
    other.depth = 0;
}

Handle& Handle::operator= (Handle&& other) noexcept
{
    if (this != &other)
    {
        // Gestures still open on the old parameter must end before `param` is overwritten.
        closeAll();
        param = other.param;
        onGesture = std::move (other.onGesture);
        depth = other.depth;
        other.onGesture = nullptr;
        other.depth = 0;
    }
    return *this;
}

Handle::~Handle()
{
    closeAll();
}

void Handle::closeAll()
{
    if (param != nullptr)
        while (depth > 0)
            end();
}

void Handle::begin()
{
    if (depth++ != 0)
        return;
    if (onGesture)
        onGesture (true, param != nullptr ? param->getName (64) : juce::String());
    if (param != nullptr)
        param->beginChangeGesture();
}

void Handle::end()
{
    if (depth <= 0)
        return;
    if (--depth != 0)
        return;
    if (param != nullptr)
        param->endChangeGesture();
    if (onGesture)
        onGesture (false, {});
}
} // namespace solvane::params
