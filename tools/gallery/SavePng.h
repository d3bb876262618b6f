#pragma once
// Writes a component, painted as a whole at a scale, into a PNG file and says so.
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace solvane::tools
{
inline bool save (const juce::Component& c, float scale, const juce::File& file)
{
    auto image = const_cast<juce::Component&> (c).createComponentSnapshot (c.getLocalBounds(), true, scale);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const bool ok = out.openedOk() && png.writeImageToStream (image, out);
    std::cout << (ok ? "wrote " : "could not write ") << file.getFullPathName() << "\n";
    return ok;
}
} // namespace solvane::tools
