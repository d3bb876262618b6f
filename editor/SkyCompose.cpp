// The picture sky's clouds: the variant and billow blends of each layer and the composition
// of the three drifting layers into the small clouds image, in 8.8 fixed point.
#include "editor/SkyPictures.h"

#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace solvane::sky
{
namespace
{
int rounded (double v) { return (int) std::lround (v); }

// A weight pair's position: the lower index of the pair and the fraction toward the upper.
struct Between
{
    int lo;
    float c;
};

Between between (float s, const std::array<float, 3>& v)
{
    const bool low = s <= v[1];
    const float a = low ? v[0] : v[1], b = low ? v[1] : v[2];
    float c = (s - a) / (b - a);
    if (! std::isfinite (c)) // equal values in the layout
        c = 0.0f;
    return { low ? 0 : 1, std::clamp (c, 0.0f, 1.0f) };
}

float smooth (float x) { return x * x * (3.0f - 2.0f * x); }

// The towers' amount pair: the lower index and the smoothed weight of the upper (0 for amounts
// under the pair, from the raw fraction unclamped below).
Between amountPair (float s, const std::array<float, 3>& a)
{
    const auto amount = between (s, a);
    const bool low = s <= a[1];
    const float f = (s - (low ? a[0] : a[1])) / ((low ? a[1] : a[2]) - (low ? a[0] : a[1]));
    const float h = std::isfinite (f) && f > 0.0f ? std::clamp (2.0f * (std::min (f, 1.0f) - 0.25f), 0.0f, 1.0f) : 0.0f;
    return { amount.lo, smooth (h) };
}

// An 8-bit display value of a linear colour channel.
int display (float x) { return std::clamp (rounded (std::pow (std::max (x, 0.0f), 0.45454544f) * 255.0), 0, 255); }

// One layer's part of a composition: its blended picture drifted by `start` + f / 256 columns,
// lit by the glows and the sun, composited over the rows it covers.
struct LayerPass
{
    const std::uint8_t* src = nullptr;
    const std::uint8_t *glowA = nullptr, *glowB = nullptr, *sun = nullptr;
    const int* profile = nullptr;
    std::uint8_t* scratch = nullptr; // room for four rows of the image's width + 4 pixels
    bool sunGrey = false;            // the sun one byte a pixel (the glows always are)
    int width = 0, start = 0, f = 0, Gi = 0, Lg = 0, gA = 0, gB = 0;
    std::array<int, 3> tintA {}, tintB {}, dawn128 {};
};

// A pixel's four channels (blue, green, red, alpha: our buffers' order and the image's) as
// one small vector, in 8 and 16 bits.
using Lanes8 = std::uint8_t __attribute__ ((vector_size (4)));
using Lanes16 = std::uint16_t __attribute__ ((vector_size (8)));
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                   && juce::PixelARGB::indexA == 3,
               "the clouds image holds blue, green, red, alpha in that order");

Lanes8 lanesAt (const std::uint8_t* p)
{
    Lanes8 v;
    std::memcpy (&v, p, 4);
    return v;
}

// One pixel's four bytes as a number.
int lastOf (const std::uint8_t* p)
{
    int v;
    std::memcpy (&v, p, 4);
    return v;
}

// Copies `count` pixels of a layer row from column `start` on, wrapping at the row's width.
void wrapped (const std::uint8_t* row, int start, int width, int count, std::uint8_t* out)
{
    int done = 0;
    while (done < count)
    {
        const int n = std::min (count - done, width - start);
        std::memcpy (out + done * 4, row + start * 4, (size_t) n * 4);
        done += n;
        start = 0;
    }
}

#if SOLVANE_UNITS
// composeLayer's steps four pixels at a time in AVX2, with the same arithmetic, while four
// pixels of the row remain; returns the column where the SSE2 steps go on.
template<bool kGlowA, bool kGlowB, bool kSun>
SOLVANE_FOR_AVX2 int composeRunAvx2 (const LayerPass& p, const std::uint8_t* src, const std::uint8_t* glowA,
                                     const std::uint8_t* glowB, const std::uint8_t* sun, std::uint8_t* dst, int W)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i g = _mm256_set1_epi16 ((short) (256 - p.f)), f = _mm256_set1_epi16 ((short) p.f);
    const __m256i Lg = _mm256_set1_epi16 ((short) p.Lg), Gi = _mm256_set1_epi16 ((short) p.Gi);
    const __m256i high = _mm256_set1_epi16 ((short) 0xFF00);
    const __m256i colourLanes = _mm256_set_epi16 (0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i gA = _mm256_set1_epi16 ((short) p.gA), gB = _mm256_set1_epi16 ((short) p.gB);
// (Macros, not lambdas: a lambda does not take on its function's instruction set.)
#define SOLVANE_LANES(v)                                                                                           \
    _mm256_set_epi16 (0, (short) v[2], (short) v[1], (short) v[0], 0, (short) v[2], (short) v[1], (short) v[0], 0, \
                      (short) v[2], (short) v[1], (short) v[0], 0, (short) v[2], (short) v[1], (short) v[0])
#define load(at) _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (at)))
#define spread0(v) _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (v, 0x00), 0x00)
#define spread3(v) _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (v, 0xFF), 0xFF)
    const __m256i tintA = SOLVANE_LANES (p.tintA), tintB = SOLVANE_LANES (p.tintB), dawn = SOLVANE_LANES (p.dawn128);
    const __m256i c127 = _mm256_set1_epi16 (127), one = _mm256_set1_epi16 (1), c255 = _mm256_set1_epi16 (255);
    int x = 0;
    for (; x + 4 <= W; x += 4)
    {
        const __m256i l = load (src + x * 4), r = load (src + x * 4 + 4);
        const __m256i mixed = _mm256_add_epi16 (_mm256_mullo_epi16 (l, g), _mm256_mullo_epi16 (r, f));
        const __m256i top8 = _mm256_and_si256 (mixed, high);
        __m256i c = _mm256_mulhi_epu16 (top8, Lg);
        const __m256i a = _mm256_min_epi16 (spread3 (_mm256_mulhi_epu16 (top8, Gi)), c255);
        if constexpr (kGlowA || kGlowB || kSun)
        {
            const __m256i any = _mm256_and_si256 (_mm256_or_si256 (l, r), colourLanes);
            const __m256i colours = _mm256_or_si256 (
                any, _mm256_or_si256 (_mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (any, 0xC9), 0xC9),
                                      _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (any, 0xD2), 0xD2)));
            const __m256i lit = _mm256_andnot_si256 (
                _mm256_cmpeq_epi16 (_mm256_or_si256 (colours, spread3 (_mm256_srli_epi16 (mixed, 8))), zero), colourLanes);
            __m256i light = zero;
            if constexpr (kGlowA)
                light = _mm256_add_epi16 (light, _mm256_mulhi_epu16 (_mm256_mullo_epi16 (spread0 (load (glowA + x * 4)), gA), tintA));
            if constexpr (kGlowB)
                light = _mm256_add_epi16 (light, _mm256_mulhi_epu16 (_mm256_mullo_epi16 (spread0 (load (glowB + x * 4)), gB), tintB));
            if constexpr (kSun)
            {
                short sv[4];
                for (int k = 0; k < 4; ++k)
                    sv[k] = (short) (p.profile[x + k] >= 3 ? p.profile[x + k] : 0);
                const short s0 = sv[0], s1 = sv[1], s2 = sv[2], s3 = sv[3];
                const __m256i s = _mm256_set_epi16 (s3, s3, s3, s3, s2, s2, s2, s2, s1, s1, s1, s1, s0, s0, s0, s0);
                const __m256i sunlit = _mm256_srli_epi16 (_mm256_mullo_epi16 (load (sun + x * 4), s), 8);
                light = _mm256_add_epi16 (light, _mm256_srli_epi16 (_mm256_mullo_epi16 (sunlit, dawn), 8));
            }
            c = _mm256_add_epi16 (c, _mm256_and_si256 (light, lit));
        }
        c = _mm256_or_si256 (_mm256_and_si256 (c, colourLanes), _mm256_andnot_si256 (colourLanes, a));
        const __m256i kept = _mm256_add_epi16 (_mm256_mullo_epi16 (load (dst + x * 4), _mm256_sub_epi16 (c255, a)), c127);
        const __m256i q = _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_add_epi16 (kept, one), _mm256_srli_epi16 (kept, 8)), 8);
        const __m256i packed = _mm256_permute4x64_epi64 (_mm256_packus_epi16 (_mm256_add_epi16 (q, c), zero), 0x08);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + x * 4), _mm256_castsi256_si128 (packed));
    }
#undef SOLVANE_LANES
#undef load
#undef spread0
#undef spread3
    return x;
}
#endif

// Widens `count` grey pixels of a one-byte row from column `start` on (wrapping at the row's
// width) into (v, v, v, 0) pixels, the light pictures' 4-byte form.
void widened (const std::uint8_t* row, int start, int width, int count, std::uint8_t* out)
{
    for (int i = 0, x = start; i < count; ++i, x = x + 1 == width ? 0 : x + 1)
    {
        const std::uint32_t v = row[x];
        const std::uint32_t pixel = v | v << 8 | v << 16;
        std::memcpy (out + i * 4, &pixel, 4);
    }
}

// Two pixels at a time in SSE2 (which every x86-64 has), each channel in 16 bits: every
// product of the fixed-point steps stays within 16 bits, and the 8.8 products are taken as
// the high halves of 16 x 16 multiplications, so the results are those of the integer steps.
template<bool kGlowA, bool kGlowB, bool kSun>
void composeLayer (const LayerPass& p, juce::Image::BitmapData& out, int W, int y0, int y1, int top)
{
    const int lw = p.width;
    const int count = W + 2;
    std::uint8_t* src = p.scratch;
    std::uint8_t* glowA = src + (count + 2) * 4;
    std::uint8_t* glowB = glowA + (count + 2) * 4;
    std::uint8_t* sun = glowB + (count + 2) * 4;
    const __m128i zero = _mm_setzero_si128();
    const __m128i g = _mm_set1_epi16 ((short) (256 - p.f)), f = _mm_set1_epi16 ((short) p.f);
    const __m128i Lg = _mm_set1_epi16 ((short) p.Lg), Gi = _mm_set1_epi16 ((short) p.Gi);
    const __m128i high = _mm_set1_epi16 ((short) 0xFF00);
    const __m128i colourLanes = _mm_set_epi16 (0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i gA = _mm_set1_epi16 ((short) p.gA), gB = _mm_set1_epi16 ((short) p.gB);
    const auto lanes = [] (const std::array<int, 3>& v)
    { return _mm_set_epi16 (0, (short) v[2], (short) v[1], (short) v[0], 0, (short) v[2], (short) v[1], (short) v[0]); };
    const __m128i tintA = lanes (p.tintA), tintB = lanes (p.tintB), dawn = lanes (p.dawn128);
    const __m128i c127 = _mm_set1_epi16 (127), one = _mm_set1_epi16 (1), c255 = _mm_set1_epi16 (255);
    const auto load = [&] (const std::uint8_t* at)
    { return _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (at)), zero); };
    // Each pixel's lane k broadcast over its four lanes.
    const auto spread0 = [] (__m128i v)
    { return _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (v, 0x00), 0x00); };
    const auto spread3 = [] (__m128i v)
    { return _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (v, 0xFF), 0xFF); };
#if SOLVANE_UNITS
    const bool avx2 = tarnwick::space::engines::lanes::widestUnit() != tarnwick::space::engines::lanes::Unit::kBaseline;
#endif
    // The rows are read where they lie when the image's columns (and the two more that the
    // steps read) do not wrap around the layer's width, else from copies unwrapped.
    const bool inPlace = p.start + count <= lw;
    for (int y = y0; y < y1; ++y)
    {
        const size_t row = (size_t) (y - top) * (size_t) lw * 4;
        const std::uint8_t *srcRow = src, *glowARow = glowA, *glowBRow = glowB, *sunRow = sun;
        const auto take = [&] (const std::uint8_t* layerRow, const std::uint8_t*& at, std::uint8_t* copy)
        {
            if (inPlace)
                at = layerRow + (size_t) p.start * 4;
            else
                wrapped (layerRow, p.start, lw, count, copy);
        };
        take (p.src + row, srcRow, src);
        const size_t greyRow = (size_t) (y - top) * (size_t) lw;
        if constexpr (kGlowA)
            widened (p.glowA + greyRow, p.start, lw, count, glowA);
        if constexpr (kGlowB)
            widened (p.glowB + greyRow, p.start, lw, count, glowB);
        if constexpr (kSun)
        {
            if (p.sunGrey)
                widened (p.sun + greyRow, p.start, lw, count, sun);
            else
                take (p.sun + row, sunRow, sun);
        }
        std::uint8_t* dst = out.getLinePointer (y);
        int x = 0;
#if SOLVANE_UNITS
        if (avx2)
            x = composeRunAvx2<kGlowA, kGlowB, kSun> (p, srcRow, glowARow, glowBRow, sunRow, dst, W);
#endif
        for (; x < W; x += 2)
        {
            const __m128i l = load (srcRow + x * 4), r = load (srcRow + x * 4 + 4);
            const __m128i mixed = _mm_add_epi16 (_mm_mullo_epi16 (l, g), _mm_mullo_epi16 (r, f));
            const __m128i top8 = _mm_and_si128 (mixed, high); // (mixed >> 8) << 8
            __m128i c = _mm_mulhi_epu16 (top8, Lg);
            const __m128i a = _mm_min_epi16 (spread3 (_mm_mulhi_epu16 (top8, Gi)), c255);
            if constexpr (kGlowA || kGlowB || kSun)
            {
                // Light falls only on pixels that are not clear: some alpha, or some colour on
                // either side.
                const __m128i any = _mm_and_si128 (_mm_or_si128 (l, r), colourLanes);
                const __m128i colours = _mm_or_si128 (any, _mm_or_si128 (_mm_shufflehi_epi16 (_mm_shufflelo_epi16 (any, 0xC9), 0xC9),
                                                                         _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (any, 0xD2), 0xD2)));
                const __m128i lit = _mm_andnot_si128 (_mm_cmpeq_epi16 (_mm_or_si128 (colours, spread3 (_mm_srli_epi16 (mixed, 8))), zero),
                                                      colourLanes);
                __m128i light = zero;
                if constexpr (kGlowA)
                    light = _mm_add_epi16 (light, _mm_mulhi_epu16 (_mm_mullo_epi16 (spread0 (load (glowARow + x * 4)), gA), tintA));
                if constexpr (kGlowB)
                    light = _mm_add_epi16 (light, _mm_mulhi_epu16 (_mm_mullo_epi16 (spread0 (load (glowBRow + x * 4)), gB), tintB));
                if constexpr (kSun)
                {
                    const auto at = [&] (int i)
                    { return (short) (i < W && p.profile[i] >= 3 ? p.profile[i] : 0); };
                    const short s0 = at (x), s1 = at (x + 1);
                    const __m128i s = _mm_set_epi16 (s1, s1, s1, s1, s0, s0, s0, s0);
                    const __m128i sunlit = _mm_srli_epi16 (_mm_mullo_epi16 (load (sunRow + x * 4), s), 8);
                    light = _mm_add_epi16 (light, _mm_srli_epi16 (_mm_mullo_epi16 (sunlit, dawn), 8));
                }
                c = _mm_add_epi16 (c, _mm_and_si128 (light, lit));
            }
            c = _mm_or_si128 (_mm_and_si128 (c, colourLanes), _mm_andnot_si128 (colourLanes, a));
            // dst x (255 - a) / 255, rounded, exactly, without a division; then + the layer. The
            // last pixel of an odd width is read alone: the image ends after it.
            const bool pair = x + 1 < W;
            const __m128i under = pair ? load (dst + x * 4) : _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (lastOf (dst + x * 4)), zero);
            const __m128i kept = _mm_add_epi16 (_mm_mullo_epi16 (under, _mm_sub_epi16 (c255, a)), c127);
            const __m128i q = _mm_srli_epi16 (_mm_add_epi16 (_mm_add_epi16 (kept, one), _mm_srli_epi16 (kept, 8)), 8);
            const __m128i result = _mm_packus_epi16 (_mm_add_epi16 (q, c), zero);
            if (pair)
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (dst + x * 4), result);
            else
            {
                const int last = _mm_cvtsi128_si32 (result);
                std::memcpy (dst + x * 4, &last, 4);
            }
        }
    }
}
#if SOLVANE_UNITS
// The stretch's two passes four pixels a step in AVX2, with the SSE2 steps' arithmetic (so the
// same pixels); each returns the column where the caller's own loop goes on.

// A clouds row stretched to the frame's width: from[x] and from[x] + 1 (limited to the row)
// weighted by 256 - weight[x] and weight[x], four channels of 16 bits a pixel.
SOLVANE_FOR_AVX2 int stretchRowAvx2 (const std::uint8_t* row, int W, const int* from, const int* weight, int pw,
                                     std::uint16_t* wide)
{
    const __m256i last = _mm256_set1_epi32 (W - 1), one = _mm256_set1_epi32 (1), full = _mm256_set1_epi16 (256);
    // Each pixel's weight (a 32-bit lane) spread over its four 16-bit channels.
    const __m256i spread = _mm256_setr_epi8 (0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 8, 9, 8, 9, 8, 9, 8, 9, 12,
                                             13, 12, 13, 12, 13, 12, 13);
    const auto* pixels = reinterpret_cast<const int*> (row);
    int x = 0;
    for (; x + 8 <= pw; x += 8)
    {
        const __m256i i = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + x));
        __m256i l, r;
        if (const int base = from[x]; from[x + 7] + 1 - base < 8 && base + 8 <= W)
        {
            // Eight target pixels within eight neighbouring source pixels (a stretch to at
            // least about 1.2 times): one load and two permutes instead of two gathers.
            const __m256i near = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pixels + base));
            const __m256i k = _mm256_sub_epi32 (i, _mm256_set1_epi32 (base));
            l = _mm256_permutevar8x32_epi32 (near, k);
            r = _mm256_permutevar8x32_epi32 (near, _mm256_add_epi32 (k, one));
        }
        else
        {
            l = _mm256_i32gather_epi32 (pixels, i, 4);
            r = _mm256_i32gather_epi32 (pixels, _mm256_min_epi32 (_mm256_add_epi32 (i, one), last), 4);
        }
        const __m256i f = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (weight + x));
        for (int half = 0; half < 2; ++half)
        {
            const __m128i lh = half == 0 ? _mm256_castsi256_si128 (l) : _mm256_extracti128_si256 (l, 1);
            const __m128i rh = half == 0 ? _mm256_castsi256_si128 (r) : _mm256_extracti128_si256 (r, 1);
            const __m128i fh = half == 0 ? _mm256_castsi256_si128 (f) : _mm256_extracti128_si256 (f, 1);
            // Pixels 0, 1 widen into the low lane and 2, 3 into the high one; so do their weights.
            const __m256i fx = _mm256_shuffle_epi8 (_mm256_broadcastsi128_si256 (fh), spread);
            const __m256i g = _mm256_sub_epi16 (full, fx);
            const __m256i v = _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (_mm256_cvtepu8_epi16 (lh), g),
                                                                   _mm256_mullo_epi16 (_mm256_cvtepu8_epi16 (rh), fx)),
                                                 8);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (wide + (x + 4 * half) * 4), v);
        }
    }
    return x;
}

// A frame row: two stretched rows weighted by upper and lower, composited (premultiplied) over
// the RGB row `below` into `out`, while 16 bytes of the row remain to be read and written.
SOLVANE_FOR_AVX2 int blendRowAvx2 (const std::uint16_t* w0, const std::uint16_t* w1, const std::uint8_t* below,
                                   std::uint8_t* out, int pw, std::uint16_t upper, std::uint16_t lower)
{
    const __m256i up = _mm256_set1_epi16 ((short) upper), low = _mm256_set1_epi16 ((short) lower);
    const __m256i full = _mm256_set1_epi16 (256);
    const __m256i alphas = _mm256_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                             7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m128i spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i gather = _mm_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i after = _mm_setr_epi8 (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= pw; x += 4)
    {
        const __m256i a = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (w0 + x * 4));
        const __m256i b = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (w1 + x * 4));
        const __m256i c = _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (a, up), _mm256_mullo_epi16 (b, low)), 8);
        const __m256i alpha = _mm256_shuffle_epi8 (c, alphas);
        const __m128i raw = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (below + x * 3));
        const __m256i under = _mm256_cvtepu8_epi16 (_mm_shuffle_epi8 (raw, spread));
        const __m256i sum = _mm256_add_epi16 (c, _mm256_srli_epi16 (_mm256_mullo_epi16 (under, _mm256_sub_epi16 (full, alpha)), 8));
        const __m256i packed = _mm256_permute4x64_epi64 (_mm256_packus_epi16 (sum, sum), 0x08);
        // Twelve bytes of four pixels, and the four after them as they were read (the row read
        // may be the row written).
        const __m128i rgb = _mm_shuffle_epi8 (_mm256_castsi256_si128 (packed), gather);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x * 3), _mm_or_si128 (rgb, _mm_and_si128 (raw, after)));
    }
    return x;
}
#endif
// o = (w x b + (256 - w) x a) >> 8, byte by byte (in the widest vectors the CPU has).
SOLVANE_WIDE void blendBytes (const std::uint8_t* a, const std::uint8_t* b, int w, size_t n, std::uint8_t* o)
{
    for (size_t k = 0; k < n; ++k)
        o[k] = (std::uint8_t) ((w * b[k] + (256 - w) * a[k]) >> 8);
}
} // namespace

void SkyPictures::mixVariants (int index)
{
    const auto& layer = baked->layers[(size_t) index];
    auto& l = live[(size_t) index];
    const auto tone = between (shot.scene.tone, baked->tones);
    const auto amount = layer.amountCount > 1 ? amountPair (shot.scene.amount, baked->amounts) : Between { 0, 0.0f };
    const float w = amount.c;
    const int amountLo = amount.lo, amountHi = layer.amountCount > 1 ? amountLo + 1 : 0;
    const int weights[4] { rounded (256.0 * (1.0 - w) * (1.0 - tone.c)), rounded (256.0 * (1.0 - w) * tone.c),
                           rounded (256.0 * w * (1.0 - tone.c)), rounded (256.0 * w * tone.c) };
    const int amountOf[4] { amountLo, amountLo, amountHi, amountHi }, toneOf[4] { tone.lo, tone.lo + 1, tone.lo, tone.lo + 1 };

    // The variants with a weight; until each of them is decoded the layer keeps the blend it
    // has. One without a weight adds nothing, so another's pixels stand in for it.
    std::array<std::array<LayerVariants::Pixels, 4>, 3> pictures;
    for (int b = 0; b < 3; ++b)
    {
        int given = -1;
        for (int k = 0; k < 4; ++k)
            if (weights[k] != 0)
            {
                pictures[(size_t) b][(size_t) k] =
                    baked->variants->pixels (layer.firstVariant + (amountOf[k] * 3 + toneOf[k]) * 3 + b);
                if (pictures[(size_t) b][(size_t) k] == nullptr)
                {
                    l.waiting = true;
                    return;
                }
                given = k;
            }
        if (given < 0)
            return;
        for (auto& p : pictures[(size_t) b])
            if (p == nullptr)
                p = pictures[(size_t) b][(size_t) given];
    }
    for (int b = 0; b < 3; ++b)
    {
        const auto& from = pictures[(size_t) b];
        auto& out = l.mixed[(size_t) b];
        const size_t n = from[0]->size();
        out.resize (n);
        const std::uint8_t* p[4] { from[0]->data(), from[1]->data(), from[2]->data(), from[3]->data() };
        const int w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
        std::uint8_t* o = out.data();
        for (size_t i = 0; i < n; ++i)
            o[i] = (std::uint8_t) std::min (255, (w0 * p[0][i] + w1 * p[1][i] + w2 * p[2][i] + w3 * p[3][i]) >> 8);
    }
    l.tone = shot.scene.tone;
    l.amount = shot.scene.amount;
    l.billow = -1.0f;
    l.waiting = false;
}

void SkyPictures::claimVariants()
{
    // The tones and amounts near: from the scene's values to the climate's, widened by a short
    // knob move on either side.
    constexpr float kNear = 0.1f;
    constexpr int kSteps = 64;
    const auto target = Scene::targetOf (shot.climate);
    // The claim follows from these four alone: a settled sky claims nothing anew.
    const std::array<float, 4> from { shot.scene.tone, shot.scene.amount, target.tone, target.amount };
    if (from == claimedFor)
        return;
    claimedFor = from;
    const auto span = [] (float now, float to, auto&& mark)
    {
        const float lo = std::min (now, to) - kNear, hi = std::max (now, to) + kNear;
        for (int i = 0; i <= kSteps; ++i)
            mark (std::clamp (lo + (hi - lo) * (float) i / (float) kSteps, 0.0f, 1.0f));
    };
    // Which of the three tones and amounts a blend at `tone` and `amount` weighs: a factor
    // under half a 256th gives every weight it is part of 0 (a quarter, to be clear of rounding).
    const auto weighed = [this] (float tone, float amount, std::array<bool, 3>& tones, std::array<bool, 3>& amounts)
    {
        constexpr float kWeighs = 0.25f / 256.0f;
        const auto t = between (tone, baked->tones);
        const auto a = amountPair (amount, baked->amounts);
        tones[(size_t) t.lo] = tones[(size_t) t.lo] || 1.0f - t.c >= kWeighs;
        tones[(size_t) t.lo + 1] = tones[(size_t) t.lo + 1] || t.c >= kWeighs;
        amounts[(size_t) a.lo] = amounts[(size_t) a.lo] || 1.0f - a.c >= kWeighs;
        amounts[(size_t) a.lo + 1] = amounts[(size_t) a.lo + 1] || a.c >= kWeighs;
    };
    std::vector<int> keys;
    std::vector<bool> taken ((size_t) baked->variants->size(), false);
    const auto add = [&] (const std::array<bool, 3>& tones, const std::array<bool, 3>& amounts)
    {
        for (const auto& layer : baked->layers)
            for (int a = 0; a < layer.amountCount; ++a)
                for (int t = 0; t < 3; ++t)
                    if (tones[(size_t) t] && (layer.amountCount == 1 || amounts[(size_t) a]))
                        for (int b = 0; b < 3; ++b)
                            if (const int key = layer.firstVariant + (a * 3 + t) * 3 + b;
                                key < (int) taken.size() && ! taken[(size_t) key])
                            {
                                taken[(size_t) key] = true;
                                keys.push_back (key);
                            }
    };
    std::array<bool, 3> tones {}, amounts {};
    weighed (shot.scene.tone, shot.scene.amount, tones, amounts);
    add (tones, amounts); // what the blend needs now comes first
    std::array<bool, 3> nearTones {}, nearAmounts {}, unused {};
    span (shot.scene.tone, target.tone, [&] (float t)
          { weighed (t, shot.scene.amount, nearTones, unused); });
    span (shot.scene.amount, target.amount, [&] (float a)
          { weighed (shot.scene.tone, a, unused, nearAmounts); });
    for (size_t i = 0; i < 3; ++i)
    {
        nearTones[i] = nearTones[i] || tones[i];
        nearAmounts[i] = nearAmounts[i] || amounts[i];
    }
    add (nearTones, nearAmounts);
    if (keys != variantKeys)
    {
        variantKeys = keys;
        baked->variants->claim (variantClaim, std::move (keys));
    }
}

void SkyPictures::mixBillow (int index)
{
    auto& l = live[(size_t) index];
    const double whole = std::floor (shot.billow);
    const int i = ((int) whole % 3 + 3) % 3, j = (i + 1) % 3;
    const auto f = (float) (shot.billow - whole);
    const int w = rounded (256.0 * smooth (f));
    const auto& from = l.mixed[(size_t) i];
    l.current.resize (from.size());
    blendBytes (from.data(), l.mixed[(size_t) j].data(), w, from.size(), l.current.data());
    l.billow = (float) shot.billow;
}

void SkyPictures::composeClouds()
{
    const int H = std::max (1, baked->cloudsHeight);
    const int W = std::max (1, rounded ((double) shot.width * H / std::max (1, shot.height)));
    if (! clouds.isValid() || clouds.getWidth() != W || clouds.getHeight() != H)
        clouds = juce::Image (juce::Image::ARGB, W, H, true);

    ++composeCounter;
    claimVariants();
    for (int i = 0; i < 3; ++i)
    {
        const auto& layer = baked->layers[(size_t) i];
        if (layer.width <= 0 || layer.variantCount == 0)
            continue;
        auto& l = live[(size_t) i];
        if (l.mixed[0].empty() || l.waiting || std::abs (shot.scene.tone - l.tone) > 0.004f
            || (layer.amountCount > 1 && std::abs (shot.scene.amount - l.amount) > 0.004f))
            mixVariants (i);
        if (l.mixed[0].empty())
            continue; // no blend yet: the layer is left out until its variants are decoded
        if (l.billow < 0.0f || (composeCounter % 3 == 0 && l.billow != (float) shot.billow))
            mixBillow (i);
    }

    const std::array<int, 3> tintA { display (shot.scene.tintA.b), display (shot.scene.tintA.g), display (shot.scene.tintA.r) };
    const std::array<int, 3> tintB { display (shot.scene.tintB.b), display (shot.scene.tintB.g), display (shot.scene.tintB.r) };
    const std::array<int, 3> dawn128 { rounded (128.0 * shot.scene.dawn.b), rounded (128.0 * shot.scene.dawn.g),
                                       rounded (128.0 * shot.scene.dawn.r) };
    const int gA = rounded (256.0 * shot.scene.levels[2]);
    const int gB = rounded (256.0 * (0.7 * shot.scene.levels[3] + 0.3) * shot.scene.voiceBShown);
    const float g = std::clamp (0.65f * shot.scene.density + 0.35f, 0.2f, 1.15f);
    const int L = rounded (256.0 * (0.4 * shot.scene.light + 0.6));

    sunProfile.resize ((size_t) W);
    composeScratch.resize ((size_t) (W + 4) * 4 * 4);
    for (int x = 0; x < W; ++x)
    {
        const double u = (x + 0.5) / H - 0.3 * W / H;
        sunProfile[(size_t) x] = rounded (256.0 * std::exp (-u * u / 0.0484));
    }

    juce::Image::BitmapData out (clouds, juce::Image::BitmapData::readWrite);
    constexpr int kB = juce::PixelARGB::indexB, kG = juce::PixelARGB::indexG, kR = juce::PixelARGB::indexR,
                  kA = juce::PixelARGB::indexA;
    constexpr int kChannel[3] { kB, kG, kR }; // our buffers' byte order: blue, green, red
    for (int y = 0; y < H; ++y)
        std::fill_n (out.getLinePointer (y), (size_t) W * (size_t) out.pixelStride, (std::uint8_t) 0);

    for (int i = 0; i < 3; ++i)
    {
        const auto& layer = baked->layers[(size_t) i];
        const auto& l = live[(size_t) i];
        if (layer.width <= 0 || l.current.empty())
            continue;
        const float G = i == 0 ? (0.6f * shot.scene.mix + 0.75f) * g / 0.96f : g;
        const int Gi = rounded (256.0 * G);
        const int Lg = (Gi * L) >> 8;
        const double whole = std::floor (shot.offsets[(size_t) i]);
        const int f = rounded (256.0 * (shot.offsets[(size_t) i] - whole));
        const int lw = layer.width;
        const int start = (((int) whole % lw) + lw) % lw;
        LayerPass pass;
        pass.src = l.current.data();
        pass.glowA = gA >= 3 && ! layer.glowA.empty() ? layer.glowA.data() : nullptr;
        pass.glowB = gB >= 3 && ! layer.glowB.empty() ? layer.glowB.data() : nullptr;
        pass.sun = layer.sun.empty() ? nullptr : layer.sun.data();
        pass.sunGrey = layer.sunGrey;
        pass.profile = sunProfile.data();
        pass.scratch = composeScratch.data();
        pass.width = lw;
        pass.start = start;
        pass.f = f;
        pass.Gi = Gi;
        pass.Lg = Lg;
        pass.gA = gA;
        pass.gB = gB;
        pass.tintA = tintA;
        pass.tintB = tintB;
        pass.dawn128 = dawn128;
        const int bits = (pass.glowA != nullptr ? 1 : 0) | (pass.glowB != nullptr ? 2 : 0) | (pass.sun != nullptr ? 4 : 0);
        static constexpr void (*kPasses[8]) (const LayerPass&, juce::Image::BitmapData&, int, int, int, int) {
            composeLayer<false, false, false>, composeLayer<true, false, false>, composeLayer<false, true, false>,
            composeLayer<true, true, false>, composeLayer<false, false, true>, composeLayer<true, false, true>,
            composeLayer<false, true, true>, composeLayer<true, true, true>
        };
        // Rows above the image are left out (a layer's top may not be negative).
        kPasses[bits](pass, out, W, std::max (0, layer.top), std::min (H, layer.bottom), layer.top);
    }

    if (shot.scene.band > 0.002f)
    {
        const double A = 0.15 * H, r = 1.4 + 1.4 * shot.scene.band;
        const double cx = 0.63 * W, cy = 0.57 * H, reach = r * A;
        const int y0 = std::max (0, (int) std::floor (cy - reach)), y1 = std::min (H - 1, (int) std::ceil (cy + reach));
        const int x0 = std::max (0, (int) std::floor (cx - reach)), x1 = std::min (W - 1, (int) std::ceil (cx + reach));
        for (int y = y0; y <= y1; ++y)
        {
            auto* line = out.getLinePointer (y);
            for (int x = x0; x <= x1; ++x)
            {
                const double d = std::hypot (x + 0.5 - cx, y + 0.5 - cy) / A;
                const auto F = (float) std::clamp ((d - 0.5 * r) / (0.5 * r), 0.0, 1.0);
                const int factor = rounded (256.0 * (1.0 - (1.0 - smooth (F)) * shot.scene.band));
                auto* p = line + x * out.pixelStride;
                for (int k = 0; k < 4; ++k)
                    p[k] = (std::uint8_t) ((p[k] * factor) >> 8);
            }
        }
    }

    if (shot.scene.flash > 0.004f)
    {
        const std::array<int, 3> tint { display (shot.scene.flashTint.b), display (shot.scene.flashTint.g),
                                        display (shot.scene.flashTint.r) };
        const double cx = W * shot.scene.flashAt[0], cy = (1.0 - shot.scene.flashAt[1]) * H, C = 0.24 * H, reach = 2.5 * C;
        const int y0 = std::max (0, (int) std::floor (cy - reach)), y1 = std::min (H - 1, (int) std::ceil (cy + reach));
        const int x0 = std::max (0, (int) std::floor (cx - reach)), x1 = std::min (W - 1, (int) std::ceil (cx + reach));
        for (int y = y0; y <= y1; ++y)
        {
            auto* line = out.getLinePointer (y);
            for (int x = x0; x <= x1; ++x)
            {
                auto* p = line + x * out.pixelStride;
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double J = p[kA] * std::exp (-(dx * dx + dy * dy) / (C * C)) * shot.scene.flash * 1.6 / 255.0;
                for (int k = 0; k < 3; ++k)
                    p[kChannel[k]] = (std::uint8_t) std::min (255, p[kChannel[k]] + rounded (J * tint[(size_t) k]));
            }
        }
    }
}

// The clouds stretched over the frame with bilinear weights (8.8 fixed point) and composited
// over `under` (premultiplied) into the frame: each row of the frame blends two rows of the
// clouds stretched to the frame's width (each stretched once, as the frame's rows reach it)
// and composites them over the RGB pixels, two pixels (eight channels) at a time. A weighted pair of channels
// stays within 16 bits.
void SkyPictures::stretchClouds (const juce::Image& under, juce::Image& into)
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2,
                   "the frame holds blue, green, red in that order");
    using Lanes16x8 = std::uint16_t __attribute__ ((vector_size (16)));
    const int W = clouds.getWidth(), H = clouds.getHeight();
    const int pw = into.getWidth(), ph = into.getHeight();
    const auto tap = [] (int i, int n, int of, int& from, int& weight)
    {
        const double s = (i + 0.5) * n / of - 0.5;
        const double whole = std::floor (s);
        from = (int) whole;
        weight = (int) ((s - whole) * 256.0);
        if (from < 0)
            from = weight = 0;
        if (from >= n - 1)
        {
            from = n - 1;
            weight = 0;
        }
    };
    stretchFrom.resize ((size_t) pw);
    stretchWeight.resize ((size_t) pw);
    for (int x = 0; x < pw; ++x)
        tap (x, W, pw, stretchFrom[(size_t) x], stretchWeight[(size_t) x]);
    const int span = (pw + 1) / 2 * 8; // channels of a wide row, rounded up to whole pairs of pixels
    if (stretchWide.size() != 2 * (size_t) span)
        stretchWide.assign (2 * (size_t) span, 0);
    stretchRows = { { -1, -1 } };

#if SOLVANE_UNITS
    const bool avx2 = tarnwick::space::engines::lanes::widestUnit() != tarnwick::space::engines::lanes::Unit::kBaseline;
#endif
    const juce::Image::BitmapData src (clouds, juce::Image::BitmapData::readOnly);
    const int* from = stretchFrom.data();
    const int* weight = stretchWeight.data();
    // A clouds row stretched, in one of the two slots: the frame's rows go down the clouds'
    // rows in order, so each is stretched once, when a frame row first needs it, into the slot
    // that does not hold `keep`.
    const auto stretched = [&] (int y, int keep) -> const std::uint16_t*
    {
        for (size_t k = 0; k < 2; ++k)
            if (stretchRows[k] == y)
                return stretchWide.data() + k * (size_t) span;
        const size_t slot = stretchRows[0] == keep ? 1 : 0;
        stretchRows[slot] = y;
        const std::uint8_t* row = src.getLinePointer (y);
        std::uint16_t* wide = stretchWide.data() + slot * (size_t) span;
        // Two target pixels a step in SSE2: each one's pair of source pixels in one half.
        const __m128i zero = _mm_setzero_si128();
        int x = 0;
#if SOLVANE_UNITS
        if (avx2)
            x = stretchRowAvx2 (row, W, from, weight, pw, wide);
#endif
        for (; x + 2 <= pw; x += 2)
        {
            const auto pairAt = [&] (int i)
            {
                std::uint32_t l, r;
                std::memcpy (&l, row + i * 4, 4);
                std::memcpy (&r, row + std::min (i + 1, W - 1) * 4, 4);
                return std::make_pair (l, r);
            };
            const auto [l0, r0] = pairAt (from[x]);
            const auto [l1, r1] = pairAt (from[x + 1]);
            const __m128i left = _mm_unpacklo_epi8 (_mm_set_epi32 (0, 0, (int) l1, (int) l0), zero);
            const __m128i right = _mm_unpacklo_epi8 (_mm_set_epi32 (0, 0, (int) r1, (int) r0), zero);
            const auto f0 = (short) weight[x], f1 = (short) weight[x + 1];
            const __m128i f = _mm_set_epi16 (f1, f1, f1, f1, f0, f0, f0, f0);
            const __m128i g = _mm_sub_epi16 (_mm_set1_epi16 (256), f);
            const __m128i v = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (left, g), _mm_mullo_epi16 (right, f)), 8);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (wide + x * 4), v);
        }
        for (; x < pw; ++x)
        {
            const int i = from[x], j = std::min (i + 1, W - 1);
            const auto f = (std::uint16_t) weight[x];
            const Lanes16 v = (__builtin_convertvector(lanesAt (row + i * 4), Lanes16) * (std::uint16_t) (256 - f)
                               + __builtin_convertvector(lanesAt (row + j * 4), Lanes16) * f)
                              >> 8;
            std::memcpy (wide + x * 4, &v, 8);
        }
        return wide;
    };

    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (into, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < ph; ++y)
    {
        int y0 = 0, fy = 0;
        tap (y, H, ph, y0, fy);
        const std::uint16_t* w0 = stretched (y0, -1);
        const std::uint16_t* w1 = stretched (std::min (y0 + 1, H - 1), y0);
        const std::uint8_t* u = below.getLinePointer (y);
        std::uint8_t* d = dst.getLinePointer (y);
        const auto upper = (std::uint16_t) (256 - fy), lower = (std::uint16_t) fy;
        const auto pair = [&] (int x, int pixels)
        {
            Lanes16x8 a, b;
            std::memcpy (&a, w0 + x * 4, 16);
            std::memcpy (&b, w1 + x * 4, 16);
            const Lanes16x8 c = (a * upper + b * lower) >> 8;
            const Lanes16x8 alpha = __builtin_shuffle (c, Lanes16x8 { 3, 3, 3, 3, 7, 7, 7, 7 });
            const std::uint8_t* b8 = u + x * 3;
            const Lanes16x8 below16 { b8[0], b8[1], b8[2], 0, pixels > 1 ? b8[3] : (std::uint8_t) 0,
                                      pixels > 1 ? b8[4] : (std::uint8_t) 0, pixels > 1 ? b8[5] : (std::uint8_t) 0, 0 };
            Lanes16x8 out = c + ((below16 * ((std::uint16_t) 256 - alpha)) >> 8);
            out = out > (std::uint16_t) 255 ? (std::uint16_t) 255 : out;
            std::uint8_t* o = d + x * 3;
            o[0] = (std::uint8_t) out[0];
            o[1] = (std::uint8_t) out[1];
            o[2] = (std::uint8_t) out[2];
            if (pixels > 1)
            {
                o[3] = (std::uint8_t) out[4];
                o[4] = (std::uint8_t) out[5];
                o[5] = (std::uint8_t) out[6];
            }
        };
        // Two pixels a step in SSE2 while eight bytes of the row remain to be read at once:
        // the two RGB pixels are spread into two four-lane pixels and gathered back; the two
        // bytes written past them are those of the next pixel as they were.
        const __m128i zero = _mm_setzero_si128();
        const __m128i up = _mm_set1_epi16 ((short) upper), low = _mm_set1_epi16 ((short) lower);
        const __m128i full = _mm_set1_epi16 (256);
        const __m128i first = _mm_set_epi16 (0, 0, 0, 0, 0, -1, -1, -1);
        const __m128i second = _mm_set_epi16 (0, -1, -1, -1, 0, 0, 0, 0);
        const __m128i rest = _mm_set_epi16 (-1, -1, 0, 0, 0, 0, 0, 0);
        int x = 0;
#if SOLVANE_UNITS
        if (avx2)
            x = blendRowAvx2 (w0, w1, u, d, pw, upper, lower);
#endif
        for (; x + 3 <= pw; x += 2)
        {
            const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (w0 + x * 4));
            const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (w1 + x * 4));
            const __m128i c = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (a, up), _mm_mullo_epi16 (b, low)), 8);
            const __m128i alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (c, 0xFF), 0xFF);
            const __m128i raw = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (u + x * 3)), zero);
            const __m128i below16 = _mm_or_si128 (_mm_and_si128 (raw, first), _mm_and_si128 (_mm_slli_si128 (raw, 2), second));
            const __m128i sum = _mm_add_epi16 (c, _mm_srli_epi16 (_mm_mullo_epi16 (below16, _mm_sub_epi16 (full, alpha)), 8));
            const __m128i packed = _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (sum, first), _mm_and_si128 (_mm_srli_si128 (sum, 2), _mm_slli_si128 (first, 6))),
                                                 _mm_and_si128 (raw, rest));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (d + x * 3), _mm_packus_epi16 (packed, zero));
        }
        for (; x + 2 <= pw; x += 2)
            pair (x, 2);
        if (x < pw)
            pair (x, 1);
    }
}
} // namespace solvane::sky
