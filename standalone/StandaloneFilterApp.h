#pragma once

#include "standalone/QuitSignals.h"
#include "standalone/StandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The application: names the settings file, opens the main window (or, without a display,
// keeps a holder of its own that plays without any window), and quits in order.
class StandaloneFilterApp : public JUCEApplication
{
public:
    StandaloneFilterApp();

    const String getApplicationName() override { return "Solvane"; }
    const String getApplicationVersion() override { return SOLVANE_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const String&) override {}

    virtual StandaloneFilterWindow* createWindow();
    virtual StandalonePluginHolder* createPluginHolder();

    void initialise (const String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    // The application settings file: "Solvane.settings" in the user's configuration folder.
    static PropertiesFile::Options settingsOptions();

protected:
    // Serialises reading and writing of the settings file between instances started twice.
    InterProcessLock settingsLock;
    ApplicationProperties appProperties;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<StandalonePluginHolder> pluginHolder;

private:
    void saveState();

    QuitSignals quitSignals;
};
} // namespace juce
