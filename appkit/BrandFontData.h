#pragma once
// The brand typefaces as standard Base64 text, split into string constants
// (written by tools/fonts/FontGen.cpp into BrandFontData.cpp).

namespace tarnwick::appkit::brand::fontdata
{
extern const char* const michroma[];
extern const int michromaParts;
extern const int michromaBytes;

extern const char* const scienceGothic[];
extern const int scienceGothicParts;
extern const int scienceGothicBytes;
} // namespace tarnwick::appkit::brand::fontdata
