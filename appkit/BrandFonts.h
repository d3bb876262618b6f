#pragma once
// The two embedded brand typefaces: a wide display face for wordmarks and captions and a
// text face for values and labels. Each is decoded once, on first use; when that fails
// the fonts fall back to the default sans-serif.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::brand
{
juce::Typeface::Ptr wordmarkTypeface(); // null when it could not be created
juce::Typeface::Ptr textTypeface();     // null when it could not be created

juce::Font wordmarkFont (float height); // fallback: default sans-serif, bold
juce::Font textFont (float height);     // fallback: default sans-serif, plain

// Joins the parts and decodes them as Base64 into `bytes`; false when there is nothing to
// decode or the text is not Base64.
bool decodeBase64Parts (const char* const* parts, int count, juce::MemoryOutputStream& bytes);

// Decodes the parts and creates a typeface from the bytes; null when decoding or the
// typeface fails.
juce::Typeface::Ptr typefaceFromBase64 (const char* const* parts, int count);
} // namespace tarnwick::appkit::brand
