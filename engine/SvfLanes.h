#pragma once

#include "engine/Lanes.h"
#include "engine/Svf.h"

namespace tarnwick::space::engines
{

// Two Svf sections (channel 0 each) run as the lanes of one two-double vector. Each
// lane does exactly the arithmetic of Svf::tick on its own state and coefficients,
// with its output rounded to float, so its bits are those of the lone section.
// Cascades run skewed: a section works behind the section that feeds it, so that the
// sections of a chain advance together instead of one after the other.
struct SvfLanes
{
    typedef lanes::Doubles2 Doubles;
    typedef lanes::Mask2 Mask;

    Doubles a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {}, s1 {}, s2 {};

    struct Values
    {
        double a1 = 0.0, a2 = 0.0, a3 = 0.0, m0 = 0.0, m1 = 0.0, m2 = 0.0, s1 = 0.0, s2 = 0.0;
    };

    static Values valuesOf (const Svf* f)
    {
        Values v;
        if (f != nullptr)
            v = { f->a1, f->a2, f->a3, f->m0, f->m1, f->m2, f->ic1[0], f->ic2[0] };
        return v;
    }

    // Takes the coefficients and states of up to two sections (nullptr: lane unused, all 0).
    // Each lane is named by a constant, so that the vectors can stay in registers.
    void load (Svf* first, Svf* second)
    {
        const Values f = valuesOf (first), g = valuesOf (second);
        a1 = Doubles { f.a1, g.a1 };
        a2 = Doubles { f.a2, g.a2 };
        a3 = Doubles { f.a3, g.a3 };
        m0 = Doubles { f.m0, g.m0 };
        m1 = Doubles { f.m1, g.m1 };
        m2 = Doubles { f.m2, g.m2 };
        s1 = Doubles { f.s1, g.s1 };
        s2 = Doubles { f.s2, g.s2 };
    }

    void store (Svf* first, Svf* second) const
    {
        if (first != nullptr)
        {
            first->ic1[0] = static_cast<float> (s1[0]);
            first->ic2[0] = static_cast<float> (s2[0]);
        }
        if (second != nullptr)
        {
            second->ic1[0] = static_cast<float> (s1[1]);
            second->ic2[0] = static_cast<float> (s2[1]);
        }
    }

    // One sample on both lanes (an unused lane runs on but is never stored).
    Doubles step (Doubles x)
    {
        const Doubles t = x - s2;
        const Doubles bp = a1 * s1 + a2 * t;
        const Doubles lp = s2 + a2 * s1 + a3 * t;
        s1 = lanes::roundedToFloat (2.0 * bp - s1);
        s2 = lanes::roundedToFloat (2.0 * lp - s2);
        return lanes::roundedToFloat (m0 * x + m1 * bp + m2 * lp);
    }

    // The same, where a lane outside `active` keeps its states.
    Doubles step (Doubles x, Mask active)
    {
        const Doubles t = x - s2;
        const Doubles bp = a1 * s1 + a2 * t;
        const Doubles lp = s2 + a2 * s1 + a3 * t;
        const Doubles n1 = lanes::roundedToFloat (2.0 * bp - s1);
        const Doubles n2 = lanes::roundedToFloat (2.0 * lp - s2);
        s1 = active ? n1 : s1;
        s2 = active ? n2 : s2;
        return lanes::roundedToFloat (m0 * x + m1 * bp + m2 * lp);
    }
};

// A chain of kCount (1..4) sections run skewed, one step at a time, so that a loop of
// other work can carry it: step j runs sample j - 2s on section s (lanes 0 and 1 of `a`
// hold sections 0 and 1, those of `b` sections 2 and 3), so that no step waits on the
// outputs of the step just before it; only the first and last steps leave sections idle.
// After steps 0 .. n + 2 (kCount - 1) - 1, y[0 .. n) holds the last section's outputs
// for x[0 .. n).
template<int kCount>
struct SvfSkewed
{
    typedef SvfLanes::Doubles Doubles;
    typedef SvfLanes::Mask Mask;
    static constexpr int kLast = kCount - 1;
    static constexpr bool kTwo = kCount > 2;

    SvfLanes a, b;
    Doubles outA {}, outB {};       // the last step's outputs
    Doubles beforeA {}, beforeB {}; // the outputs of the step before
    const float* x = nullptr;
    float* y = nullptr;
    int n = 0;

    SvfSkewed() = default;
    SvfSkewed (Svf* const* sections, const float* in, float* out, int length)
        : x (in),
          y (out),
          n (length)
    {
        a.load (sections[0], kCount > 1 ? sections[1] : nullptr);
        if (kTwo)
            b.load (sections[2], kCount > 3 ? sections[3] : nullptr);
    }

    void store (Svf* const* sections) const
    {
        a.store (sections[0], kCount > 1 ? sections[1] : nullptr);
        if (kTwo)
            b.store (sections[2], kCount > 3 ? sections[3] : nullptr);
    }

    int steps() const { return n + 2 * kLast; }

    bool active (int j, int s) const { return j >= 2 * s && j < n + 2 * s; }

    void step (int j)
    {
        // Section s works on sample j - 2s, from the output its feeder gave two steps ago.
        const Doubles xj = { j < n ? static_cast<double> (x[j]) : 0.0, 0.0 };
        const Doubles inA = lanes::pick<0, 2> (xj, beforeA);
        const Doubles inB = lanes::pick<1, 2> (beforeA, beforeB);
        beforeA = outA;
        beforeB = outB;
        if (active (j, 0) && active (j, kCount > 1 ? 1 : 0))
            outA = a.step (inA);
        else
            outA = a.step (inA, Mask { active (j, 0) ? -1 : 0, active (j, 1) ? -1 : 0 });
        if (kTwo)
        {
            if (active (j, 2) && active (j, kCount > 3 ? 3 : 2))
                outB = b.step (inB);
            else
                outB = b.step (inB, Mask { active (j, 2) ? -1 : 0, active (j, 3) ? -1 : 0 });
        }
        if (j >= 2 * kLast)
            y[j - 2 * kLast] = static_cast<float> (kLast < 2 ? outA[kLast & 1] : outB[kLast & 1]);
    }
};

// A chain of `count` (1..4) sections over n samples: x through section 0, its output
// (rounded to float) through section 1, and so on; y (which may be x) gets the last
// section's output. The same results as ticking the sections one after the other,
// sample by sample.
void svfChain (Svf* const* sections, int count, const float* x, float* y, int n);

} // namespace tarnwick::space::engines
