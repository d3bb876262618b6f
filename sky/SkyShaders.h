#pragma once
// The sky's GLSL sources, compiled into the program. SkyShaders.cpp holds each one as a raw
// string literal under its section name, so that it can itself serve as a SOLVANE_SKY_LIVE file.
namespace solvane::sky::shaders
{
extern const char* const vertex;       // the full-screen triangle
extern const char* const common;       // noise, sky colours; in front of every fragment shader
extern const char* const clouds;       // the cloud field, and with SKY_TOPS_PASS the tops pass
extern const char* const composite;    // the final picture
extern const char* const craftVertex;  // the 3-D craft
extern const char* const craft;        // the 3-D craft's fragments
extern const char* const spriteVertex; // a 2-D craft's turned quad
extern const char* const sprite;       // a 2-D craft's fragments
} // namespace solvane::sky::shaders
