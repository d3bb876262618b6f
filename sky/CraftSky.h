#pragma once
// The schedule of the craft that now and then cross the sky: when the next one comes, which
// craft it is, the path of its pass and its pose at any moment. Deterministic for a seed; it
// draws nothing. The scene steps it with its own (motion-scaled) time step.
#include "sky/CraftInfo.h"

#include <array>
#include <cstdint>

namespace solvane::sky
{
class CraftSky
{
public:
    struct Pass
    {
        int craft = 0;
        int variant = 0;
        bool rightward = false; // flies from left to right
        bool far = false;
        float duration = 0.0f;      // seconds
        float y0 = 0.5f, y1 = 0.5f; // heights at start and end, fractions of the view from the bottom
        float arc = 0.0f;           // upward bow at the middle (downward when negative)
        float tilt = 0.0f;
        float phase = 0.0f; // the pass's own phase of its bob and roll
    };

    struct Pose
    {
        bool flying = false;
        // The current pass (the last one when not flying).
        int craft = 0;
        int variant = 0;
        bool rightward = false;
        bool far = false;
        float duration = 0.0f;
        float y0 = 0.5f, y1 = 0.5f;
        float arc = 0.0f;
        float tilt = 0.0f;
        float phase = 0.0f;
        float x = 0.5f, y = 0.5f; // centre, fractions of the view (y from the bottom)
        float size = 0.3f;        // fraction of the view's width
        float angle = 0.0f;       // turn of the path on the screen, radians
        float roll = 0.0f;
        float haze = 0.0f;
        float fade = 1.0f;
        double clock = 0.0;
    };

    static constexpr std::uint32_t kZeroSeed = 0x51A7C0DEu; // used in place of a zero seed

    CraftSky() { reset (0); }

    void reset (std::uint32_t seed);
    // 0 random, 1 cycle through debugOrder, 2..8 always craft mode - 2; others mean 0.
    void setDebug (int mode);
    void step (double dt);
    Pose pose() const;

    std::uint32_t state = kZeroSeed;
    std::array<bool, kCraftCount> available {};
    int debug = 0;
    int counter = 0;
    int last = -1;
    bool flying = false;
    Pass pass;
    double clock = 0.0;
    double start = 0.0;
    double next = 0.0;

private:
    float rand();
    int pickCraft();
    Pass draw();
    double idleGap(); // seconds from now to the next pass while idle
};
} // namespace solvane::sky
