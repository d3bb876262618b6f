#pragma once

// Vector lanes for the DSP, in the one form GCC and Clang both compile: their vector
// extensions, the lane moves between vectors, conversions, and the run-time choice of
// instruction set for hot loops. Each lane does the IEEE arithmetic of its own operations
// (no contraction into FMA: -ffp-contract=off), so a vector gives the bits of the same
// operations done lane by lane, on either compiler and at any vector width.

// Hot loops compiled for the wider vector units too, chosen at run time by the CPU. The
// build can narrow the choice (SOLVANE_DISPATCH) to check that every version gives the
// same bits; a machine without the named unit runs the default version. Put it on a
// function's definition only, and call that function from its own file only: Clang 14
// compiles a call from another file as a call of the resolver, which returns the chosen
// version without running it.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && ! defined(SOLVANE_DISPATCH_NONE)
#if defined(SOLVANE_DISPATCH_AVX2)
#define SOLVANE_WIDE __attribute__ ((target_clones ("avx2", "default")))
#elif defined(SOLVANE_DISPATCH_AVX512F)
#define SOLVANE_WIDE __attribute__ ((target_clones ("avx512f", "default")))
#else
#define SOLVANE_WIDE __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#endif
#else
#define SOLVANE_WIDE
#endif

// For a loop whose best vector type differs by unit (GCC lowers a vector wider than the unit
// through the stack): one ordinary function per unit, marked with these, and the widest unit
// of this CPU among those the build allows (as for SOLVANE_WIDE) to choose between them.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && ! defined(SOLVANE_DISPATCH_NONE)
#define SOLVANE_UNITS 1
#define SOLVANE_FOR_AVX2 __attribute__ ((target ("avx2")))
#define SOLVANE_FOR_AVX512 __attribute__ ((target ("avx512f")))
#else
#define SOLVANE_UNITS 0
#endif

// No straight-line (SLP) vectorising of a function: GCC's pass can pair recurrences in
// vectors that then travel through memory every sample. Clang has no such switch per
// function; the results are the same either way.
#if defined(__GNUC__) && ! defined(__clang__)
#define SOLVANE_NO_SLP __attribute__ ((optimize ("no-tree-slp-vectorize")))
#else
#define SOLVANE_NO_SLP
#endif

#ifdef __has_builtin
#define SOLVANE_HAS_BUILTIN(x) __has_builtin (x)
#else
#define SOLVANE_HAS_BUILTIN(x) 0
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick::space::engines::lanes
{

typedef double Doubles2 __attribute__ ((vector_size (16)));
typedef float Floats2 __attribute__ ((vector_size (8)));
typedef long long Mask2 __attribute__ ((vector_size (16))); // lane on: all bits set
typedef double Doubles4 __attribute__ ((vector_size (32)));
typedef float Floats4 __attribute__ ((vector_size (16)));
typedef long long Mask4 __attribute__ ((vector_size (32)));
typedef double Doubles8 __attribute__ ((vector_size (64)));
typedef float Floats8 __attribute__ ((vector_size (32)));

// Lanes I and J of the four lanes of a and b (0 and 1 are a's, 2 and 3 are b's).
template<int I, int J>
inline Doubles2 pick (Doubles2 a, Doubles2 b)
{
    static_assert (I >= 0 && I < 4 && J >= 0 && J < 4, "lanes 0..3");
#if defined(__clang__) && SOLVANE_HAS_BUILTIN(__builtin_shufflevector)
    return __builtin_shufflevector (a, b, I, J);
#elif defined(__GNUC__) && ! defined(__clang__)
    return __builtin_shuffle (a, b, Mask2 { I, J });
#else
    return Doubles2 { I < 2 ? a[I] : b[I - 2], J < 2 ? a[J] : b[J - 2] };
#endif
}

#if SOLVANE_HAS_BUILTIN(__builtin_convertvector) || (defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 9)
// The lanes of v converted to the vector type T of as many lanes (a macro: a function
// taking or returning a vector wider than the baseline unit changes the calling convention).
#define SOLVANE_CONVERT(v, T) __builtin_convertvector(v, T)
#else
#define SOLVANE_CONVERT(v, T) ::tarnwick::space::engines::lanes::convertedLaneByLane<T> (v)
template<typename T, typename V>
inline T convertedLaneByLane (V v)
{
    T t;
    for (int l = 0; l < static_cast<int> (sizeof (V) / sizeof (v[0])); ++l)
        t[l] = v[l];
    return t;
}
#endif

enum class Unit
{
    kBaseline,
    kAvx2,
    kAvx512
};

// A read of the CPU's features that the C library made at start: no lock, no system call.
inline Unit widestUnit()
{
#if SOLVANE_UNITS
    __builtin_cpu_init();
#if ! defined(SOLVANE_DISPATCH_AVX2)
    if (__builtin_cpu_supports ("avx512f"))
        return Unit::kAvx512;
#endif
#if ! defined(SOLVANE_DISPATCH_AVX512F)
    if (__builtin_cpu_supports ("avx2"))
        return Unit::kAvx2;
#endif
#endif
    return Unit::kBaseline;
}

// Each lane rounded to float and widened back. On x86 through the two-lane conversions
// themselves: GCC 12 widens a two-lane vector to four and converts that at 256 bits in the
// AVX versions, a longer way round on a state's path from one sample to the next.
inline Doubles2 roundedToFloat (Doubles2 v)
{
#if defined(__SSE2__)
    return reinterpret_cast<Doubles2> (_mm_cvtps_pd (_mm_cvtpd_ps (reinterpret_cast<__m128d> (v))));
#else
    return SOLVANE_CONVERT (SOLVANE_CONVERT (v, Floats2), Doubles2);
#endif
}

} // namespace tarnwick::space::engines::lanes
