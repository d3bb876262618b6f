#include "appkit/BrandFonts.h"

#include "appkit/BrandFontData.h"
#include "appkit/FontShim.h"

namespace tarnwick::appkit::brand
{
namespace
{
juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
}

// JUCE's FreeType typeface crashes on bytes that FreeType cannot open, so only bytes shaped
// like a TrueType or OpenType file, with every table inside them, are handed on.
bool looksLikeFont (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (size < 12)
        return false;
    const auto version = bigEndian32 (bytes);
    if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4f54544fu /* OTTO */)
        return false;
    const std::size_t tables = ((std::size_t) bytes[4] << 8) | bytes[5];
    if (tables == 0 || 12 + tables * 16 > size)
        return false;
    for (std::size_t i = 0; i < tables; ++i)
    {
        const auto* record = bytes + 12 + i * 16;
        const std::size_t offset = bigEndian32 (record + 8), length = bigEndian32 (record + 12);
        if (offset > size || length > size - offset)
            return false;
    }
    return true;
}
} // namespace

bool decodeBase64Parts (const char* const* parts, int count, juce::MemoryOutputStream& bytes)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text += parts[i];
    return text.isNotEmpty() && juce::Base64::convertFromBase64 (bytes, text);
}

juce::Typeface::Ptr typefaceFromBase64 (const char* const* parts, int count)
{
    juce::MemoryOutputStream bytes;
    if (! decodeBase64Parts (parts, count, bytes) || ! looksLikeFont (bytes.getData(), bytes.getDataSize()))
        return nullptr;

    auto face = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getDataSize());
    // FreeType hands back a typeface even for bytes it cannot read; such a face has no name.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;
    return face;
}

juce::Typeface::Ptr wordmarkTypeface()
{
    static const juce::Typeface::Ptr face = typefaceFromBase64 (fontdata::kMichroma, fontdata::kMichromaParts);
    return face;
}

juce::Typeface::Ptr textTypeface()
{
    static const juce::Typeface::Ptr face =
        typefaceFromBase64 (fontdata::kScienceGothic, fontdata::kScienceGothicParts);
    return face;
}

juce::Font wordmarkFont (float height)
{
    if (auto face = wordmarkTypeface())
        return fontshim::fromTypeface (face, height);
    return fontshim::sansSerif (height, true);
}

juce::Font textFont (float height)
{
    if (auto face = textTypeface())
        return fontshim::fromTypeface (face, height);
    return fontshim::sansSerif (height, false);
}
} // namespace tarnwick::appkit::brand
