// A quit asked for while a dialog is open: the dialog is dismissed, and the application asks
// itself again about 100 ms later, when the dialog has gone; only that second request stops
// the message loop. A stopped loop never runs again, so the quit runs in a child process.
#include "standalone/StandaloneFilterApp.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace solvane::tests
{
namespace
{
enum Outcome
{
    kQuitInOrder = 0,
    kNoDialog,
    kStoppedWithTheDialogOpen,
    kNeverStopped,
    kStoppedTooSoon,
    kDialogStillOpen
};

[[noreturn]] void quitWithADialogOpen()
{
    juce::StandaloneFilterApp app;
    juce::Component dialog;
    dialog.enterModalState (false);
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() != 1)
        _exit (kNoDialog);

    auto& messages = *juce::MessageManager::getInstance();
    const double asked = juce::Time::getMillisecondCounterHiRes();
    app.systemRequestedQuit();
    if (messages.hasStopMessageBeenSent())
        _exit (kStoppedWithTheDialogOpen);
    if (! pumpUntil ([&]
                     { return messages.hasStopMessageBeenSent(); },
                     10000))
        _exit (kNeverStopped);
    // A timer of 100 ms may come a millisecond early by the counter's rounding.
    if (juce::Time::getMillisecondCounterHiRes() - asked < 95.0)
        _exit (kStoppedTooSoon);
    if (dialog.isCurrentlyModal())
        _exit (kDialogStillOpen);
    _exit (kQuitInOrder);
}

TEST (AppQuit, WithADialogOpenItAsksAgainOnceTheDialogHasGone)
{
    // The child starts the test program afresh (no threads carried over from this one) in a
    // home of its own, where the application keeps its settings file.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto home = juce::File::createTempFile ("solvane-quit-home");
    ASSERT_TRUE (home.createDirectory());
    const auto path = home.getFullPathName().toStdString();
    {
        const ScopedEnvironment homeVariable ("HOME", path.c_str());
        const ScopedEnvironment config ("XDG_CONFIG_HOME", (path + "/.config").c_str());
        EXPECT_EXIT (quitWithADialogOpen(), testing::ExitedWithCode (kQuitInOrder), "");
    }
    home.deleteRecursively();
}
} // namespace
} // namespace solvane::tests
