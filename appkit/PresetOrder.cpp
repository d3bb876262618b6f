/*
 * Flattens the presets into one list of steps, rebuilt on each call, then finds the loaded preset
 * in it and picks the entry beside it.
 */
#include "appkit/PresetOrder.h"

namespace tarnwick::appkit::presetmenu
{
std::vector<Step> order (const Input& in)
{
    std::vector<Step> steps { { 1, -1 } };
    for (int s = 0; s < (int) in.sections.size(); ++s)
        for (int j = 0; j < (int) in.factory.size(); ++j)
            if (in.factory[(size_t) j].first == s)
                steps.push_back ({ 2, j });
    for (int k = 0; k < (int) in.users.size(); ++k)
        steps.push_back ({ 3, k });
    return steps;
}

namespace
{
bool matches (const Input& in, const Step& step)
{
    switch (in.kind)
    {
        case 1: return step.kind == 1;
        case 2: return step.kind == 2 && step.index == in.index;
        case 3: return step.kind == 3 && in.users[(size_t) step.index] == in.currentName;
        default: return false;
    }
}
} // namespace

Step neighbour (const Input& in, int direction)
{
    const auto steps = order (in);
    const int n = (int) steps.size();
    // Adding n keeps the sum from going negative before the remainder: with 5 steps, going back
    // from position 0 gives (5 + 0 - 1) % 5 = 4, the last step.
    for (int position = 0; position < n; ++position)
        if (matches (in, steps[(size_t) position]))
            return steps[(size_t) ((n + position + (direction < 0 ? -1 : 1)) % n)];
    return steps.front();
}
} // namespace tarnwick::appkit::presetmenu
