#pragma once
// The header's proportions: the bar's height, how far the brand blister hangs below the top,
// and whether the blister is the wide kind (a soft shoulder on both sides).

namespace tarnwick::appkit::chrome
{
struct ChromeMetrics
{
    float barHeight = 30.0f;
    float blisterHeight = 50.0f;
    bool wide = false;
};
} // namespace tarnwick::appkit::chrome
