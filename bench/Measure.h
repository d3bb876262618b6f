// Measuring helpers of the benchmarks: this thread's CPU time, pinning the thread to one core,
// and quantiles of a set of figures.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace solvane::bench
{

inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
}

// Pins the calling thread to the core named by SOLVANE_BENCH_CPU, or else to the one it runs
// on now. Returns the core, or -1 when pinning failed.
inline int pinToOneCore()
{
    const char* env = std::getenv ("SOLVANE_BENCH_CPU");
    const int cpu = env != nullptr ? std::atoi (env) : sched_getcpu();
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (cpu, &set);
    return sched_setaffinity (0, sizeof set, &set) == 0 ? cpu : -1;
}

// The q-quantile (0 to 1) of a non-empty set, linearly interpolated.
inline double quantile (std::vector<double> v, double q)
{
    std::sort (v.begin(), v.end());
    const double x = q * static_cast<double> (v.size() - 1);
    const size_t i = static_cast<size_t> (x);
    const double f = x - static_cast<double> (i);
    return i + 1 < v.size() ? v[i] * (1.0 - f) + v[i + 1] * f : v[i];
}

} // namespace solvane::bench
