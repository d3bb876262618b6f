#include "engine/SvfLanes.h"

#include "engine/Lanes.h"

namespace tarnwick::space::engines
{
namespace
{

// (Inlined into each vector unit's version of its caller.)
template<int kCount>
__attribute__ ((always_inline)) inline void chain (Svf* const* sections, const float* x, float* y, int n)
{
    SvfSkewed<kCount> c (sections, x, y, n);
    for (int j = 0; j < c.steps(); ++j)
        c.step (j);
    c.store (sections);
}

// The chains' loops, compiled for each vector unit.
SOLVANE_WIDE void runChain (Svf* const* sections, int count, const float* x, float* y, int n)
{
    switch (count)
    {
        case 1: chain<1> (sections, x, y, n); break;
        case 2: chain<2> (sections, x, y, n); break;
        case 3: chain<3> (sections, x, y, n); break;
        default: chain<4> (sections, x, y, n); break;
    }
}

} // namespace

void svfChain (Svf* const* sections, int count, const float* x, float* y, int n)
{
    runChain (sections, count, x, y, n);
}

} // namespace tarnwick::space::engines
