/*
 * Keeps a per-thread chain of nested watches, so a created processor is noted by the innermost one
 * only.
 */
#include "processor/Creation.h"

namespace solvane::creation
{
namespace
{
thread_local Watch* current = nullptr;
}

Watch::Watch()
    : outer (current)
{
    current = this;
}

Watch::~Watch() { current = outer; }

void created (juce::AudioProcessor& processor)
{
    if (current != nullptr)
        current->seen = &processor;
}
} // namespace solvane::creation
