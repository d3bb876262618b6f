#pragma once
// The brand typefaces as standard Base64 text, split into string constants
// (written by tools/fonts/FontGen.cpp into BrandFontData.cpp).

namespace tarnwick::appkit::brand::fontdata
{
extern const char* const kMichroma[];
extern const int kMichromaParts;
extern const int kMichromaBytes;

extern const char* const kScienceGothic[];
extern const int kScienceGothicParts;
extern const int kScienceGothicBytes;
} // namespace tarnwick::appkit::brand::fontdata
