#include "appkit/BrandFonts.h"
#include "appkit/BrandFontData.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
std::size_t decodedSize (const char* const* parts, int count)
{
    juce::MemoryOutputStream bytes;
    return brand::decodeBase64Parts (parts, count, bytes) ? bytes.getDataSize() : 0;
}
} // namespace

TEST (BrandFonts, EmbeddedTypefacesDecodeWholeAndLoad)
{
    struct Case
    {
        const char* family;
        const char* const* parts;
        int count;
        int bytes;
        juce::Typeface::Ptr face;
    };
    const Case cases[] = {
        { "Michroma", brand::fontdata::kMichroma, brand::fontdata::kMichromaParts, brand::fontdata::kMichromaBytes,
          brand::wordmarkTypeface() },
        { "Science Gothic", brand::fontdata::kScienceGothic, brand::fontdata::kScienceGothicParts,
          brand::fontdata::kScienceGothicBytes, brand::textTypeface() },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (decodedSize (c.parts, c.count), (std::size_t) c.bytes) << c.family;
        ASSERT_NE (c.face, nullptr) << c.family;
        EXPECT_EQ (c.face->getName(), juce::String (c.family));
    }
    // Created once.
    EXPECT_EQ (brand::wordmarkTypeface().get(), brand::wordmarkTypeface().get());
}

TEST (BrandFonts, FontsCarryTheTypefaceAtTheHeight)
{
    const auto wordmark = brand::wordmarkFont (12.5f);
    const auto text = brand::textFont (15.0f);
    EXPECT_EQ (wordmark.getTypefaceName(), "Michroma");
    EXPECT_EQ (text.getTypefaceName(), "Science Gothic");
    EXPECT_FLOAT_EQ (wordmark.getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (text.getHeight(), 15.0f);
    EXPECT_EQ (wordmark.getTypefacePtr().get(), brand::wordmarkTypeface().get());
    // The display face is wide: its capitals take more room than the text face's.
    EXPECT_GT (wordmark.getStringWidthFloat ("SOLVANE"), brand::textFont (12.5f).getStringWidthFloat ("SOLVANE"));
    // Glyphs beyond plain Latin are there for the about panel's languages.
    for (auto c : { 0x2019, 0x0141, 0x0103, 0x015f })
        EXPECT_GT (wordmark.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) c)), 0.0f) << c;
    for (auto c : { 0x0416, 0x0454, 0x0141 })
        EXPECT_GT (text.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) c)), 0.0f) << c;
}

TEST (BrandFonts, BytesThatAreNoFontGiveNoTypeface)
{
    const char* const notBase64[] = { "@@@ not base64 @@@" };
    const char* const notAFont[] = { "aGVsbG8gd29ybGQ=" }; // "hello world"
    const char* const empty[] = { "" };
    // A TrueType header whose one table lies beyond the end of the bytes (a cut-off file).
    const char* const truncated[] = { "AAEAAAABAAAAAAAAZ2x5ZgAAAAAAAAAcAAAQAA==" };
    EXPECT_EQ (brand::typefaceFromBase64 (notBase64, 1), nullptr);
    EXPECT_EQ (brand::typefaceFromBase64 (notAFont, 1), nullptr);
    EXPECT_EQ (brand::typefaceFromBase64 (empty, 1), nullptr);
    EXPECT_EQ (brand::typefaceFromBase64 (empty, 0), nullptr);
    EXPECT_EQ (brand::typefaceFromBase64 (truncated, 1), nullptr);
    // The embedded font cut short by a part fails the same way.
    EXPECT_EQ (brand::typefaceFromBase64 (brand::fontdata::kMichroma, brand::fontdata::kMichromaParts - 1), nullptr);
}
} // namespace solvane::tests
