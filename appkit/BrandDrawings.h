#pragma once
// The about panel's two small brand pictures, drawn on a 40-unit grid centred on a point (one
// unit is size / 40), and the donation link with its query keys.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::appkit::brand
{
// The orbit mark: a dark disc, two rings, four chevrons and an orange centre.
void drawOrbit (juce::Graphics& g, float cx, float cy, float size, bool highlighted);

// A paw of five ellipses: the pad and four toes.
void drawPaw (juce::Graphics& g, float cx, float cy, float size, juce::Colour colour);

// url with "from" (the name as a slug of a-z, 0-9 and single inner dashes; left out when
// empty), "platform" (this build's platform) and "format" (lower case a-z and 0-9; left out
// when empty).
juce::URL feedThePelloLink (const juce::String& name, const juce::String& url, const juce::String& format);

// The platform word of the donation link and the system line's platform name for this build.
juce::String platformKey();
juce::String platformName();
} // namespace tarnwick::appkit::brand
