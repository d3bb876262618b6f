#include "engine/SvfLanes.h"

#include "engine/DspUtil.h"

namespace tarnwick::space::engines {
namespace {

typedef SvfLanes::Doubles Doubles;
typedef SvfLanes::Mask Mask;

// The chain with its length fixed. Step j runs sample j - s on section s (lanes 0 and
// 1 of `a` hold sections 0 and 1, those of `b` sections 2 and 3); only the first and
// last steps leave sections idle.
template <int kCount>
void chain(Svf* const* sections, const float* x, float* y, int n)
{
    constexpr int kLast = kCount - 1;
    constexpr bool kTwo = kCount > 2;
    SvfLanes a, b;
    a.load(sections[0], kCount > 1 ? sections[1] : nullptr);
    if (kTwo)
        b.load(sections[2], kCount > 3 ? sections[3] : nullptr);
    Doubles outA = {}, outB = {};
    auto active = [n](int j, int s) { return j >= s && j < n + s; };
    for (int j = 0; j < n + kLast; ++j)
    {
        const Doubles xj = {j < n ? static_cast<double>(x[j]) : 0.0, 0.0};
        const Doubles inA = __builtin_shuffle(xj, outA, Mask{0, 2});
        const Doubles inB = __builtin_shuffle(outA, outB, Mask{1, 2});
        if (active(j, 0) && active(j, kCount > 1 ? 1 : 0))
            outA = a.step(inA);
        else
            outA = a.step(inA, Mask{active(j, 0) ? -1 : 0, active(j, 1) ? -1 : 0});
        if (kTwo)
        {
            if (active(j, 2) && active(j, kCount > 3 ? 3 : 2))
                outB = b.step(inB);
            else
                outB = b.step(inB, Mask{active(j, 2) ? -1 : 0, active(j, 3) ? -1 : 0});
        }
        if (j >= kLast)
            y[j - kLast] = static_cast<float>(kLast < 2 ? outA[kLast & 1] : outB[kLast & 1]);
    }
    a.store(sections[0], kCount > 1 ? sections[1] : nullptr);
    if (kTwo)
        b.store(sections[2], kCount > 3 ? sections[3] : nullptr);
}

} // namespace

SOLVANE_WIDE void svfChain(Svf* const* sections, int count, const float* x, float* y, int n)
{
    switch (count)
    {
    case 1: chain<1>(sections, x, y, n); break;
    case 2: chain<2>(sections, x, y, n); break;
    case 3: chain<3>(sections, x, y, n); break;
    default: chain<4>(sections, x, y, n); break;
    }
}

} // namespace tarnwick::space::engines
