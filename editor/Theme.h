#pragma once
// Solvane's palette and its tracked capitals: every caption of the face is drawn in the
// brand's wordmark font with extra letter spacing.
#include "appkit/Brand.h"

#include <juce_graphics/juce_graphics.h>

namespace solvane::theme
{
inline const juce::Colour bg { 0xff0b0b11u };
inline const juce::Colour panel { 0xff111119u };
inline const juce::Colour panelHi { 0xff191926u };
inline const juce::Colour well { 0xff08080du };
inline const juce::Colour line = tarnwick::appkit::brand::violet.withAlpha (0.12f);
inline const juce::Colour lineHi = tarnwick::appkit::brand::violet.withAlpha (0.24f);
inline const juce::Colour text { 0xffdedde8u };
inline const juce::Colour textDim { 0x99ffffffu };
inline const juce::Colour textFaint { 0x5cffffffu };
inline const juce::Colour violet = tarnwick::appkit::brand::violet;
inline const juce::Colour lilac = tarnwick::appkit::brand::lilac;
inline const juce::Colour orange = tarnwick::appkit::brand::orange;

// The text as one line in the wordmark font at `height`, baseline at y = 0 from x = 0, glyph i
// moved right by i x height x tracking.
juce::GlyphArrangement capsLine (const juce::String& text, float height, float tracking);

// Draws such a line into r in g's current colour: horizontally by j's right or left flag or
// else centred, vertically always centred. The text is drawn as given.
void drawCaps (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
               float height, float tracking, juce::Justification j);

// The colour of a pitch interval (semitones); transparent black for any other value.
juce::Colour intervalInk (int semitones);
} // namespace solvane::theme

namespace solvane
{
inline const juce::Colour kGround { 0xff101019u }; // behind the whole face
}
