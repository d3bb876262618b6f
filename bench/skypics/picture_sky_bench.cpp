// What the picture sky costs at 100 % (1360 x 765) at its timer rate of 30 Hz, the face
// included: per frame, one tick of the sky (scene step, drift, clouds composition) and the
// repaint of the sky's area with everything over it (backdrop, craft, clouds, the canvas,
// header and controls), as JUCE's software renderer paints them. This thread's CPU time over
// 300 frames after a warm-up, best of three runs, as a share of one core at 30 frames a
// second; and the repaint again with the frame already composed, as the message thread paints
// when the frames come from the sky's worker (in the real program the worker composes the
// tick's clouds and frame). Pictures from the embedded set, or from a folder given as the
// argument.
//   picture_sky_bench [<baked-dir>]
#include "bench/Measure.h"
#include "editor/SkyPictures.h"
#include "editor/SolvaneEditor.h"

#include <cstdio>
#include <cstdlib>

namespace
{
using solvane::sky::SkyPictures;

struct Run
{
    double composeMs = 0.0, paintMs = 0.0, readyMs = 0.0;
};

Run run (solvane::SolvaneEditor& editor, SkyPictures& sky, juce::Rectangle<int> area, int frames)
{
    juce::Image target (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    Run r;
    for (int i = 0; i < frames; ++i)
    {
        const double t0 = solvane::bench::threadSeconds();
        sky.advance (1.0 / 30.0);
        const double t1 = solvane::bench::threadSeconds();
        juce::Graphics g (target);
        g.reduceClipRegion (area.withZeroOrigin());
        editor.paintEntireComponent (g, false);
        const double t2 = solvane::bench::threadSeconds();
        {
            juce::Graphics again (target);
            again.reduceClipRegion (area.withZeroOrigin());
            editor.paintEntireComponent (again, false);
        }
        const double t3 = solvane::bench::threadSeconds();
        r.composeMs += (t1 - t0) * 1000.0;
        r.paintMs += (t2 - t1) * 1000.0;
        r.readyMs += (t3 - t2) * 1000.0;
    }
    r.composeMs /= frames;
    r.paintMs /= frames;
    r.readyMs /= frames;
    return r;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("solvane-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("SOLVANE_SKY", "pictures", 1); // the editor's sky without trying OpenGL
    solvane::bench::pinToOneCore();
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        solvane::SolvaneProcessor processor;
        solvane::SolvaneEditor editor (processor);
        editor.setSize (1360, 765);

        // The editor's own picture sky, or one of the folder's set in its place.
        SkyPictures* sky = nullptr;
        for (auto* c : editor.getChildren())
            if (auto* s = dynamic_cast<SkyPictures*> (c))
                sky = s;
        std::unique_ptr<SkyPictures> own;
        if (argc > 1)
        {
            if (sky != nullptr)
                editor.removeChildComponent (sky);
            const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
            own = std::make_unique<SkyPictures> (std::make_shared<SkyPictures::Load> ([dir] (std::string_view name)
                                                                                      {
                                                                                         juce::MemoryBlock block;
                                                                                         dir.getChildFile (juce::String (std::string (name))).loadFileAsData (block);
                                                                                         const auto* b = static_cast<const std::uint8_t*> (block.getData());
                                                                                         return SkyPictures::Bytes (b, b + block.getSize()); }));
            sky = own.get();
            editor.addAndMakeVisible (*sky, 0);
            sky->setTransform (editor.canvasComponent().getTransform());
            sky->setBounds (editor.skyBounds);
        }
        if (sky != nullptr)
            sky->waitForSet();
        if (sky == nullptr || ! sky->ready())
        {
            std::fprintf (stderr, "no picture set: give the folder of the baked pictures\n");
            status = 1;
        }
        else
        {
            const auto area = sky->getBoundsInParent();
            run (editor, *sky, area, 60);
            Run best { 1e9, 1e9, 1e9 };
            for (int i = 0; i < 3; ++i)
            {
                const auto r = run (editor, *sky, area, 300);
                if (r.composeMs + r.paintMs < best.composeMs + best.paintMs)
                    best = r;
            }
            const double frame = best.composeMs + best.paintMs;
            std::printf ("picture sky at 100 %% (%d x %d sky area of a 1360 x 765 face), per frame:\n", area.getWidth(),
                         area.getHeight());
            std::printf ("  tick (scene, drift, clouds)  %7.3f ms\n", best.composeMs);
            std::printf ("  repaint of the sky's area     %7.3f ms\n", best.paintMs);
            std::printf ("  at 30 Hz                      %7.2f %% of one core\n", frame * 30.0 / 10.0);
            std::printf ("  repaint, the frame composed   %7.3f ms (%.2f %% of one core at 30 Hz)\n", best.readyMs,
                         best.readyMs * 30.0 / 10.0);
        }
    }
    home.deleteRecursively();
    return status;
}
