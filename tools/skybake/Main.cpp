// solvane_skybake: runs the live sky's renderer offscreen (EGL, no display) to make the
// picture sky's baked set and the still picture, and pictures to look at.
//
//   solvane_skybake write <assets>   the baked set (<assets>/sky/baked: "layout.txt" and 85
//                                    JPEG pictures) and the still (<assets>/sky/still/still.webp)
//   solvane_skybake look <out>       PNGs of the live sky at several climates, 1360 x 765
#include "Bake.h"
#include "Looks.h"

#include "sky/EmbeddedArt.h"
#include "sky/Sprites.h"
#include "tools/egl/EglOffscreen.h"

#include <iostream>

namespace
{
using namespace solvane;

int look (sky::SkyGl& renderer, const juce::File& out)
{
    if (! out.createDirectory())
        return 1;
    for (const auto& l : skybake::looks())
    {
        const auto image = skybake::liveFrame (renderer, skybake::sceneOf (l), 1360, 765);
        const auto file = out.getChildFile ("live_" + l.name + ".png");
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, stream) || ! file.replaceWithData (stream.getData(), stream.getDataSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 3 || (mode != "write" && mode != "look"))
    {
        std::cerr << "usage: solvane_skybake write <assets> | look <out>\n";
        return 2;
    }
    egl::Offscreen context;
    if (! context.open())
    {
        std::cerr << "no offscreen OpenGL: " << context.error << "\n";
        return 1;
    }
    sky::SkyGl renderer;
    renderer.files = [] (const std::string& name)
    { return sky::craftFile (name); };
    if (! renderer.create())
    {
        std::cerr << renderer.error << "\n";
        return 1;
    }
    sky::loadSprites (renderer, renderer.files);
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const int result = mode == "write" ? skybake::write (renderer, target) : look (renderer, target);
    renderer.destroy();
    return result;
}
