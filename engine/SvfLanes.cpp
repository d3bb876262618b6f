#include "engine/SvfLanes.h"

#include "engine/DspUtil.h"

#pragma GCC diagnostic ignored "-Wpsabi" // vectors pass between inlined functions only

namespace tarnwick::space::engines {

namespace {

typedef SvfLanes::Doubles Doubles;
typedef SvfLanes::Mask Mask;

// The chain with its length fixed, so that the lanes stay in registers.
template <int kCount>
inline __attribute__((always_inline)) void chain(Svf* const* sections, const float* x, float* y, int n)
{
    SvfLanes lanes;
    lanes.load(sections, kCount);
    const Mask lag = {0, 1, 2, 3};
    const Mask end = lag + static_cast<long long>(n);
    const Mask used = lag < static_cast<long long>(kCount);
    constexpr int kLast = kCount - 1;
    Doubles out = {};
    for (int j = 0; j < n + kLast; ++j)
    {
        const Doubles xj = Doubles{} + (j < n ? static_cast<double>(x[j]) : 0.0);
        const Doubles in = __builtin_shuffle(out, xj, Mask{4, 0, 1, 2});
        const Mask at = Mask{} + static_cast<long long>(j);
        out = lanes.step(in, (at >= lag) & (at < end) & used);
        if (j >= kLast)
            y[j - kLast] = static_cast<float>(out[kLast]);
    }
    lanes.store(sections, kCount);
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

SOLVANE_WIDE void svfFront(Svf& single, Svf& pairFirst, Svf& pairSecond, const float* x, float* y0, float* y2, int n)
{
    Svf* const sections[3] = {&single, &pairFirst, &pairSecond};
    SvfLanes lanes;
    lanes.load(sections, 3);
    const Mask lag = {0, 0, 1, 0};
    const Mask end = lag + static_cast<long long>(n);
    const Mask used = {-1, -1, -1, 0};
    Doubles out = {};
    for (int j = 0; j <= n; ++j)
    {
        const Doubles xj = Doubles{} + (j < n ? static_cast<double>(x[j]) : 0.0);
        const Doubles in = __builtin_shuffle(out, xj, Mask{4, 4, 1, 3});
        const Mask at = Mask{} + static_cast<long long>(j);
        out = lanes.step(in, (at >= lag) & (at < end) & used);
        if (j < n)
            y0[j] = static_cast<float>(out[0]);
        if (j >= 1)
            y2[j - 1] = static_cast<float>(out[2]);
    }
    lanes.store(sections, 3);
}

} // namespace tarnwick::space::engines
