// Paints the whole face offscreen into PNGs: 75, 100 and 200 %, a 1920 x 1200 full screen,
// each with the PRO row closed and open. No display is needed; the settings go to a scratch
// home folder, so the user's stored zoom is left alone.
//   solvane_faceshots <out-dir>
#include "editor/SkyPictures.h"
#include "editor/SolvaneEditor.h"
#include "tools/gallery/SavePng.h"

#include <cstdlib>
#include <iostream>

namespace
{
// A few ticks; the picture sky (whose timer needs a window) is given its set and a second of
// drift by hand.
void settle (solvane::SolvaneEditor& editor)
{
    solvane::sky::SkyPictures* sky = nullptr;
    for (auto* c : editor.getChildren())
        if (auto* s = dynamic_cast<solvane::sky::SkyPictures*> (c))
            sky = s;
    if (sky != nullptr)
        sky->waitForSet();
    for (int i = 0; i < 12; ++i)
    {
        editor.tick();
        if (sky != nullptr)
        {
            sky->waitForVariants();
            sky->advance (0.1);
        }
        juce::Thread::sleep (20);
    }
    if (sky != nullptr)
        sky->waitForSprite();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: solvane_faceshots <out-dir>\n";
        return 2;
    }
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    out.createDirectory();
    const auto home = juce::File::createTempFile ("solvane-faceshots");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    bool ok = true;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        solvane::SolvaneProcessor processor;
        struct Shot
        {
            const char* name;
            int width, height;
        };
        const Shot shots[] { { "face-75", 1020, 574 }, { "face-100", 1360, 765 }, { "face-200", 2720, 1530 }, { "face-fullscreen", 1920, 1200 } };
        for (const auto& shot : shots)
            for (const bool pro : { false, true })
            {
                solvane::SolvaneEditor editor (processor);
                editor.setSize (shot.width, shot.height);
                processor.workspace.pro = pro;
                if (pro)
                    editor.openProPanel();
                settle (editor);
                ok = solvane::tools::save (editor, 1.0f, out.getChildFile (juce::String (shot.name) + (pro ? "-pro" : "") + ".png")) && ok;
            }
    }
    home.deleteRecursively();
    return ok ? 0 : 1;
}
