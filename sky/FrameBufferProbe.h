#pragma once
// Asks the X server (its own connection to $DISPLAY) whether it offers a double-buffered RGBA
// frame-buffer configuration with a depth buffer, the kind JUCE's OpenGL context asks for.
// Kept apart from JUCE's headers: X11's macros clash with JUCE's names.
namespace tarnwick::appkit
{
bool probeFrameBufferConfig();
} // namespace tarnwick::appkit
