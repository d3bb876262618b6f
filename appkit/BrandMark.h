#pragma once
// The maker's mark: a vector drawing in three fills (white, light grey, dark grey) that can
// be tinted to any colour. Parsed once; each tint is made once and kept for the process.
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::appkit::brand
{
extern const char* const pelloMark; // the SVG document

// White gives the untinted mark, any other tint its cached tinted copy; null when the mark
// cannot be parsed. The pointer stays valid until the process ends.
const juce::Drawable* pelloMarkIn (juce::Colour tint);

// The fill that replaces one of the mark's three fills under a tint: white becomes the tint,
// #999999 the tint's red, green and blue times 0.8, #444444 times 0.45, alpha kept.
// Other colours are left as they are.
juce::Colour markFill (juce::Colour original, juce::Colour tint);

namespace detail
{
std::size_t tintCacheSize(); // number of tinted copies made so far
}
} // namespace tarnwick::appkit::brand
