#pragma once

#include "engine/Lanes.h"
#include "engine/Svf.h"

namespace tarnwick::space::engines
{

// Four Svf sections (channel 0 each) run as the lanes of one four-double vector. Each lane
// does exactly the arithmetic of Svf::tick on its own state and coefficients, with its states
// and its output rounded to float, so its bits are those of the lone section.
struct SvfQuad
{
    typedef lanes::Doubles4 Doubles;
    typedef lanes::Floats4 Floats;
    typedef lanes::Mask4 Mask; // lane on: all bits set

    Doubles a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {}, s1 {}, s2 {};

    static const Svf& lane (const Svf* f)
    {
        static const Svf idle {};
        return f != nullptr ? *f : idle;
    }

    static void put (Svf* f, double state1, double state2)
    {
        if (f != nullptr)
        {
            f->ic1[0] = static_cast<float> (state1);
            f->ic2[0] = static_cast<float> (state2);
        }
    }

    // Takes the coefficients and states of four sections (nullptr: an unused lane that
    // passes its input). Each lane is named by a constant, so that the vectors can stay in
    // registers.
    void load (Svf* const (&sections)[4])
    {
        const Svf& f0 = lane (sections[0]);
        const Svf& f1 = lane (sections[1]);
        const Svf& f2 = lane (sections[2]);
        const Svf& f3 = lane (sections[3]);
        a1 = Doubles { f0.a1, f1.a1, f2.a1, f3.a1 };
        a2 = Doubles { f0.a2, f1.a2, f2.a2, f3.a2 };
        a3 = Doubles { f0.a3, f1.a3, f2.a3, f3.a3 };
        m0 = Doubles { f0.m0, f1.m0, f2.m0, f3.m0 };
        m1 = Doubles { f0.m1, f1.m1, f2.m1, f3.m1 };
        m2 = Doubles { f0.m2, f1.m2, f2.m2, f3.m2 };
        s1 = Doubles { f0.ic1[0], f1.ic1[0], f2.ic1[0], f3.ic1[0] };
        s2 = Doubles { f0.ic2[0], f1.ic2[0], f2.ic2[0], f3.ic2[0] };
    }

    void store (Svf* const (&sections)[4]) const
    {
        put (sections[0], s1[0], s2[0]);
        put (sections[1], s1[1], s2[1]);
        put (sections[2], s1[2], s2[2]);
        put (sections[3], s1[3], s2[3]);
    }

    // (Vectors go in and out by reference: the code is inlined into each vector unit's
    // version of its caller, and no call passes a wide vector by value.)
    static void roundToFloat (Doubles& v)
    {
        // Widened lane by lane: GCC turns this into one conversion, where a whole-vector
        // conversion comes out as two halves and a merge.
        const Floats f = SOLVANE_CONVERT (v, Floats);
        v = Doubles { f[0], f[1], f[2], f[3] };
    }

    // One sample on every lane; y gets the outputs rounded to float.
    void step (const Doubles& x, Floats& y)
    {
        const Doubles t = x - s2;
        const Doubles bp = a1 * s1 + a2 * t;
        const Doubles lp = s2 + a2 * s1 + a3 * t;
        s1 = 2.0 * bp - s1;
        s2 = 2.0 * lp - s2;
        roundToFloat (s1);
        roundToFloat (s2);
        y = SOLVANE_CONVERT (m0 * x + m1 * bp + m2 * lp, Floats);
    }

    // The same, where a lane outside `active` keeps its states.
    void step (const Doubles& x, const Mask& active, Floats& y)
    {
        const Doubles t = x - s2;
        const Doubles bp = a1 * s1 + a2 * t;
        const Doubles lp = s2 + a2 * s1 + a3 * t;
        Doubles n1 = 2.0 * bp - s1;
        Doubles n2 = 2.0 * lp - s2;
        roundToFloat (n1);
        roundToFloat (n2);
        s1 = active ? n1 : s1;
        s2 = active ? n2 : s2;
        y = SOLVANE_CONVERT (m0 * x + m1 * bp + m2 * lp, Floats);
    }
};

} // namespace tarnwick::space::engines
