// What the face costs the message thread: the editor in a window at 100 %, its 30 Hz tick
// running, measured as the process's CPU time over wall time. Three runs: the message loop
// with no face (the loop's own polling), the face with its knobs still, and the face with
// SOLVANE_PERF_KNOB_HZ=60 moving "amount". Needs a display: run it under Xvfb,
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/juce/editor_bench [seconds]
#include "editor/SolvaneEditor.h"
#include "support/MessageLoop.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace
{
// JUCE installs its X error handlers only when it runs as an application; a bare Xvfb has
// no window manager's atoms, and the first X error would end the program without them.
juce::JUCEApplicationBase* noApplication() { return nullptr; }
[[maybe_unused]] const bool kMarkedAsApplication = (juce::JUCEApplicationBase::createInstance = &noApplication, true);

double cpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return (double) u.ru_utime.tv_sec + (double) u.ru_stime.tv_sec + 1.0e-6 * (double) (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Percent of one core over `seconds` of the message loop.
double measure (double seconds)
{
    const double wall0 = juce::Time::getMillisecondCounterHiRes(), cpu0 = cpuSeconds();
    solvane::tests::pump ((int) (seconds * 1000.0));
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
    return 100.0 * (cpuSeconds() - cpu0) / wall;
}

double faceRun (solvane::SolvaneProcessor& processor, double seconds, bool moving)
{
    if (moving)
    {
        setenv ("SOLVANE_PERF_KNOB_HZ", "60", 1);
        setenv ("SOLVANE_PERF_KNOB_MOVE", "1", 1);
    }
    else
    {
        unsetenv ("SOLVANE_PERF_KNOB_HZ");
        unsetenv ("SOLVANE_PERF_KNOB_MOVE");
    }
    solvane::SolvaneEditor editor (processor);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    editor.setSize (1360, 765);
    solvane::tests::pump (1500); // shown, first paints done, start hooks run
    const double load = measure (seconds);
    editor.removeFromDesktop();
    return load;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0;
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "editor_bench needs a display: xvfb-run -a -s \"-screen 0 1920x1200x24\" %s\n", argv[0]);
        return 2;
    }
    const auto home = juce::File::createTempFile ("solvane-editor-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    {
        juce::ScopedJuceInitialiser_GUI gui;
        solvane::SolvaneProcessor processor;
        std::printf ("editor at 1360 x 765, 30 Hz tick, %.0f s each, CPU in %% of one core\n", seconds);
        std::printf ("  message loop alone        %6.2f %%\n", measure (seconds));
        std::printf ("  face, knobs still         %6.2f %%\n", faceRun (processor, seconds, false));
        std::printf ("  face, amount moving 60 Hz %6.2f %%\n", faceRun (processor, seconds, true));
    }
    home.deleteRecursively();
    return 0;
}
