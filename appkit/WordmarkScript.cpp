/*
 * Chooses a caption's font: a single character from U+0400 to U+052F is enough to replace the
 * wordmark face with the text face.
 */
#include "appkit/WordmarkScript.h"

#include "appkit/BrandFonts.h"

namespace tarnwick::appkit::brand
{
bool hasCyrillic (const juce::String& text)
{
    for (auto c : text)
        if (c >= 0x0400 && c <= 0x052f)
            return true;
    return false;
}

juce::Font wordmarkFontFor (const juce::String& text, const juce::Font& wordmark)
{
    return hasCyrillic (text) ? textFont (wordmark.getHeight()) : wordmark;
}
} // namespace tarnwick::appkit::brand
