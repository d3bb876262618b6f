// Opens the live sky in a window of its own, lets it run and takes the screen: what the GPU host
// and the sky view draw, looked at without the face around it.
#include "sky/GpuHost.h"
#include "sky/SkyView.h"

#include <cstdio>
#include <cstdlib>

namespace juce
{
// JUCE's own step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
struct Window : juce::DocumentWindow
{
    // The window only borrows the content, so the component passed in must outlive it. The window
    // is resized to fit the content and sits at the screen's top left corner.
    explicit Window (juce::Component& content)
        : juce::DocumentWindow ("live sky", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&content, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }
};

// Runs the message loop by hand on the calling thread for about the given time: it drains the
// queue, sleeps 5 ms and looks again. The deadline is tested only between drains, so a slow
// callback can overrun it.
void pump (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (5);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <out.png> [<width> <height> <seconds>]\n", argv[0]);
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Width and height count only as a pair: "out.png 800" still gives 640 x 360, and the seconds
    // are read only after both.
    const int w = argc > 3 ? std::atoi (argv[2]) : 640;
    const int h = argc > 3 ? std::atoi (argv[3]) : 360;
    const double seconds = argc > 4 ? std::atof (argv[4]) : 3.0;

    const juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    int status = 0;
    {
        // Locals die in reverse order: the host goes first, then the window, the view and the
        // content they refer to.
        juce::Component content;
        content.setSize (w, h);
        solvane::sky::SkyView view ("Solvane liveshots");
        content.addAndMakeVisible (view);
        view.setBounds (content.getLocalBounds());
        view.setWeather ([]
                         { return solvane::sky::Weather { { 0.25f, 0.35f, 0.2f, 0.1f }, false }; });
        Window window (content);
        pump (0.2);

        tarnwick::appkit::GpuHost host ({ { "Pellomar", "Solvane", "0.1.4", folder.getFile(), 3, 3000 },
                                          juce::Colour (0xff0b0c1a),
                                          30 });
        host.guard.setMode (tarnwick::appkit::GlMode::live);
        // A fallback is only reported; the run goes on and the exit code does not show it.
        host.onFallBack = [] (const juce::String& why)
        { std::fprintf (stderr, "fell back: %s\n", why.toRawUTF8()); };
        if (! host.attach (content, view.scene(), &view))
        {
            std::fprintf (stderr, "OpenGL refused\n");
            return 1;
        }
        pump (seconds);
        std::printf ("%d frames, %.2f ms GPU median, renderer %s, %s\n", view.frames.load(), (double) view.gpuMs.load(),
                     host.guard.rendererNow().toRawUTF8(), host.context.versionText().toRawUTF8());
        // Grabs the whole screen, not just the window, and must run before detach while the sky is
        // still being drawn.
        const auto command = "import -window root '" + out.getFullPathName() + "'";
        status = std::system (command.toRawUTF8());
        host.detach();
        folder.getFile().deleteRecursively();
    }
    return status == 0 ? 0 : 1;
}
