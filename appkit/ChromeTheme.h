#pragma once
// The colours and type that the maker's chrome is drawn with, copied into every chrome part.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::chrome
{
struct ChromeTheme
{
    juce::Colour background { 0xff0e1014u }; // bar and blister fill
    juce::Colour line { 0x12ffffffu };       // hairlines
    juce::Colour accent { 0xff9778ffu };
    juce::Colour accent2 { 0xffff8a3du };
    juce::Colour text { 0xffd8d8d8u };
    juce::Colour textDim { 0x99ffffffu };
    juce::Colour ink { juce::Colours::white };            // strongest text
    juce::ReferenceCountedObjectPtr<juce::Typeface> face; // null: the chrome's user decides
    float tracking = 0.0f;                                // letter spacing, fraction of the font height
};
} // namespace tarnwick::appkit::chrome
