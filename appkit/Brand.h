#pragma once
// The maker's brand colours, shared by all of its products.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::brand
{
inline const juce::Colour violet { 0xff9778ffu }; // main colour: accents
inline const juce::Colour lilac { 0xffb9a6ffu };  // light companion: hover and active states
inline const juce::Colour orange { 0xffff8a3du }; // warm accent: lamps, markers
} // namespace tarnwick::appkit::brand

namespace tarnwick::appkit::chrome
{
inline const juce::Colour kMakerInk { 0xffac93ffu }; // the maker's name in the brand mark
} // namespace tarnwick::appkit::chrome
