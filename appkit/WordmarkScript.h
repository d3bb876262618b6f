#pragma once
// The wordmark face has no Cyrillic letters: a text that holds any is set in the brand's text
// face (which has them) at the same height, so Ukrainian and Russian captions stay readable.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::brand
{
bool hasCyrillic (const juce::String& text);

// wordmark itself, or the text face at its height when the text holds Cyrillic letters.
juce::Font wordmarkFontFor (const juce::String& text, const juce::Font& wordmark);
} // namespace tarnwick::appkit::brand
