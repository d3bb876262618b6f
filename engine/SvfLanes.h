#pragma once

#include "engine/Svf.h"

namespace tarnwick::space::engines {

// Two Svf sections (channel 0 each) run as the lanes of one two-double vector. Each
// lane does exactly the arithmetic of Svf::tick on its own state and coefficients,
// with its output rounded to float, so its bits are those of the lone section.
// Cascades run skewed: a section works one sample behind the section that feeds it,
// so that the sections of a chain advance together instead of one after the other.
struct SvfLanes
{
    typedef double Doubles __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(8)));
    typedef long long Mask __attribute__((vector_size(16)));

    Doubles a1{}, a2{}, a3{}, m0{}, m1{}, m2{}, s1{}, s2{};

    // Takes the coefficients and states of up to two sections (nullptr: lane unused).
    void load(Svf* first, Svf* second)
    {
        Svf* const sections[2] = {first, second};
        for (int s = 0; s < 2; ++s)
            if (const Svf* f = sections[s])
            {
                a1[s] = f->a1;
                a2[s] = f->a2;
                a3[s] = f->a3;
                m0[s] = f->m0;
                m1[s] = f->m1;
                m2[s] = f->m2;
                s1[s] = f->ic1[0];
                s2[s] = f->ic2[0];
            }
    }

    void store(Svf* first, Svf* second) const
    {
        Svf* const sections[2] = {first, second};
        for (int s = 0; s < 2; ++s)
            if (Svf* f = sections[s])
            {
                f->ic1[0] = static_cast<float>(s1[s]);
                f->ic2[0] = static_cast<float>(s2[s]);
            }
    }

    static Doubles roundedToFloat(Doubles v)
    {
        return __builtin_convertvector(__builtin_convertvector(v, Floats), Doubles);
    }

    // One sample on both lanes (an unused lane runs on but is never stored).
    Doubles step(Doubles x)
    {
        const Doubles t = x - s2;
        const Doubles bp = a1 * s1 + a2 * t;
        const Doubles lp = s2 + a2 * s1 + a3 * t;
        s1 = roundedToFloat(2.0 * bp - s1);
        s2 = roundedToFloat(2.0 * lp - s2);
        return roundedToFloat(m0 * x + m1 * bp + m2 * lp);
    }

    // The same, where a lane outside `active` keeps its states.
    Doubles step(Doubles x, Mask active)
    {
        const Doubles t = x - s2;
        const Doubles bp = a1 * s1 + a2 * t;
        const Doubles lp = s2 + a2 * s1 + a3 * t;
        const Doubles n1 = roundedToFloat(2.0 * bp - s1);
        const Doubles n2 = roundedToFloat(2.0 * lp - s2);
        s1 = active ? n1 : s1;
        s2 = active ? n2 : s2;
        return roundedToFloat(m0 * x + m1 * bp + m2 * lp);
    }
};

// A chain of `count` (1..4) sections over n samples: x through section 0, its output
// (rounded to float) through section 1, and so on; y (which may be x) gets the last
// section's output. The same results as ticking the sections one after the other,
// sample by sample.
void svfChain(Svf* const* sections, int count, const float* x, float* y, int n);

} // namespace tarnwick::space::engines
