#include "editor/DirectBlit.h"

#include "engine/Lanes.h"

#include <cstring>
#include <immintrin.h>

namespace solvane::ui
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using Rectangles = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

// The software renderer's current state (its target, clip, transform, fill and resampling
// quality), or null when the context is another renderer.
struct StateOf : juce::LowLevelGraphicsSoftwareRenderer
{
    static State* of (juce::Graphics& g)
    {
        auto* r = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (r == nullptr)
            return nullptr;
        auto stackOf = &StateOf::stack;
        return (r->*stackOf).operator->();
    }
};

#if SOLVANE_UNITS
// Eight RGB pixels a step into opaque ARGB ones while 28 bytes remain to be read; returns the
// pixel where the plain loop goes on.
SOLVANE_FOR_AVX2 int expandAvx2 (const std::uint8_t* from, std::uint8_t* to, int n)
{
    const __m256i spread = _mm256_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                             -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32 ((int) 0xFF000000u);
    int x = 0;
    for (; x + 10 <= n; x += 8)
    {
        const __m128i lo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x * 3));
        const __m128i hi = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x * 3 + 12));
        const __m256i both = _mm256_inserti128_si256 (_mm256_castsi128_si256 (lo), hi, 1);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (to + x * 4), _mm256_or_si256 (_mm256_shuffle_epi8 (both, spread), opaque));
    }
    return x;
}
#endif

// n RGB pixels (blue, green, red) as opaque ARGB ones (blue, green, red, 255).
void expand (const std::uint8_t* from, std::uint8_t* to, int n)
{
    int x = 0;
#if SOLVANE_UNITS
    if (tarnwick::space::engines::lanes::widestUnit() != tarnwick::space::engines::lanes::Unit::kBaseline)
        x = expandAvx2 (from, to, n);
#endif
    for (; x < n; ++x)
    {
        to[x * 4 + 0] = from[x * 3 + 0];
        to[x * 4 + 1] = from[x * 3 + 1];
        to[x * 4 + 2] = from[x * 3 + 2];
        to[x * 4 + 3] = 255;
    }
}

#if SOLVANE_UNITS
// Four pixels of 16-bit channels: s + d x (256 - s's alpha) / 256.
SOLVANE_FOR_AVX2 inline __m256i overFour (__m256i s, __m256i d)
{
    const __m256i alphas = _mm256_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                             6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i keep = _mm256_sub_epi16 (_mm256_set1_epi16 (256), _mm256_shuffle_epi8 (s, alphas));
    return _mm256_add_epi16 (s, _mm256_srli_epi16 (_mm256_mullo_epi16 (d, keep), 8));
}

// Eight premultiplied pixels a step over ARGB ones: each channel d = min (255, s + d x (256 -
// alpha) / 256), as PixelARGB::blend; eight transparent pixels leave the row as it is and eight
// opaque ones replace it.
SOLVANE_FOR_AVX2 int overArgbAvx2 (const std::uint8_t* from, std::uint8_t* to, int n)
{
    const __m256i opaque = _mm256_set1_epi32 ((int) 0xFF000000u);
    int x = 0;
    for (; x + 8 <= n; x += 8)
    {
        const __m256i s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + x * 4));
        if (_mm256_testz_si256 (s, s))
            continue;
        auto* at = reinterpret_cast<__m256i*> (to + x * 4);
        if (_mm256_testc_si256 (s, opaque)) // eight opaque pixels replace what is there
        {
            _mm256_storeu_si256 (at, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256 (at);
        const __m256i lo = overFour (_mm256_cvtepu8_epi16 (_mm256_castsi256_si128 (s)), _mm256_cvtepu8_epi16 (_mm256_castsi256_si128 (d)));
        const __m256i hi = overFour (_mm256_cvtepu8_epi16 (_mm256_extracti128_si256 (s, 1)),
                                     _mm256_cvtepu8_epi16 (_mm256_extracti128_si256 (d, 1)));
        // The pack interleaves the halves' 128-bit lanes; the permute puts the pixels in order.
        _mm256_storeu_si256 (at, _mm256_permute4x64_epi64 (_mm256_packus_epi16 (lo, hi), 0xD8));
    }
    return x;
}
#endif

// n premultiplied pixels over ARGB ones (PixelARGB::blend) or RGB ones (PixelRGB::blend).
void over (const std::uint8_t* from, std::uint8_t* to, int n, bool argb)
{
    int x = 0;
#if SOLVANE_UNITS
    if (argb && tarnwick::space::engines::lanes::widestUnit() != tarnwick::space::engines::lanes::Unit::kBaseline)
        x = overArgbAvx2 (from, to, n);
#endif
    const int stride = argb ? 4 : 3;
    for (; x < n; ++x)
    {
        const std::uint8_t* s = from + x * 4;
        std::uint8_t* d = to + x * stride;
        const int keep = 256 - s[3];
        for (int k = 0; k < stride; ++k)
            d[k] = (std::uint8_t) std::min (255, s[k] + ((d[k] * keep) >> 8));
    }
}

static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2
                   && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                   && juce::PixelARGB::indexA == 3,
               "pixels hold blue, green, red (and alpha) in that order");

// The renderer's drawImage of `picture` by `placed` done row by row, when it would be a plain
// pass: `row` (source, destination, pixels, whether the target is ARGB) does each row.
template<typename Row>
bool rowsInto (State& s, const juce::Image& picture, const juce::AffineTransform& placed, Row&& row)
{
    if (s.clip == nullptr || s.fillType.colour.isTransparent())
        return true; // the renderer would draw nothing
    if (s.fillType.colour.getAlpha() != 255 || ! s.fillType.isColour())
        return false;
    const auto* rectangles = dynamic_cast<const Rectangles*> (s.clip.get());
    const auto format = s.image.getFormat();
    if (rectangles == nullptr || (format != juce::Image::ARGB && format != juce::Image::RGB))
        return false;
    // The renderer's own test and rounding for a copy without resampling.
    const auto t = s.transform.getTransformWith (placed);
    if (! State::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (s.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = juce::Rectangle<int> (tx, ty, picture.getWidth(), picture.getHeight()).getIntersection (s.image.getBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (s.image, juce::Image::BitmapData::readWrite);
    for (const auto& r : rectangles->clip)
    {
        const auto part = r.getIntersection (area);
        if (part.isEmpty())
            continue;
        for (int y = part.getY(); y < part.getBottom(); ++y)
            row (from.getPixelPointer (part.getX() - tx, y - ty), to.getPixelPointer (part.getX(), y), part.getWidth(),
                 format == juce::Image::ARGB);
    }
    return true;
}
} // namespace

bool drawOpaque (juce::Graphics& g, const juce::Image& rgb, juce::Rectangle<float> area)
{
    if (! rgb.isValid())
        return false;
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                            .getTransformToFit (rgb.getBounds().toFloat(), area);
    const auto copy = [] (const std::uint8_t* from, std::uint8_t* to, int n, bool argb)
    {
        if (argb)
            expand (from, to, n);
        else
            std::memcpy (to, from, (size_t) n * 3);
    };
    if (auto* state = StateOf::of (g); state != nullptr && rgb.getFormat() == juce::Image::RGB && rowsInto (*state, rgb, placed, copy))
        return true;
    g.drawImageTransformed (rgb, placed);
    return false;
}

bool drawOver (juce::Graphics& g, const juce::Image& argb, const juce::AffineTransform& t)
{
    if (! argb.isValid())
        return false;
    if (auto* state = StateOf::of (g); state != nullptr && argb.getFormat() == juce::Image::ARGB && rowsInto (*state, argb, t, over))
        return true;
    g.drawImageTransformed (argb, t);
    return false;
}
} // namespace solvane::ui
