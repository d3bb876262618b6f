#include "standalone/StandaloneFilterApp.h"

#include "processor/SettingsFileGuard.h"
#include "processor/SettingsRoot.h"
#include "standalone/InputHostInstall.h"
#include "standalone/Screen.h"
#include "standalone/SettingsCheck.h"

#include <cstdlib>

namespace juce
{
namespace
{
// The hash of the full path gives instances that use the same file the same lock name, wherever
// they were started from.
String lockNameFor (const File& settingsFile)
{
    return "Solvane-settings-" + String::toHexString (settingsFile.getFullPathName().hashCode64());
}
} // namespace

PropertiesFile::Options StandaloneFilterApp::settingsOptions()
{
    PropertiesFile::Options options;
    options.applicationName = "Solvane";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = tarnwick::appkit::settingsRoot().getFullPathName();
    return options;
}

StandaloneFilterApp::StandaloneFilterApp()
    : settingsLock (lockNameFor (settingsOptions().getDefaultFile()))
{
    auto options = settingsOptions();
    options.processLock = &settingsLock;

    const auto file = options.getDefaultFile();
    // The saved state and audio set-up are not silently replaced by the first save: the program
    // starts with fresh settings.
    solvane::settings_file::setAsideIfUnreadable (file);

    if (! file.hasWriteAccess())
        settings_check::reportUnwritable (file);

    appProperties.setStorageParameters (options);
    // JUCE reads values as XML, and tries every value as XML when it saves: a value that its
    // reader cannot survive is dropped now, and the rest of the file kept. The common settings
    // are the same file here, and answer for keys the user settings lack.
    StringArray refused;
    for (auto* properties : { appProperties.getUserSettings(), appProperties.getCommonSettings (false) })
        if (properties != nullptr)
            solvane::settings_file::dropRefusedValues (properties->getAllProperties(), file, &refused);
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    // A null result tells initialise() to run with a holder alone.
    if (! hasScreen())
        return nullptr;

    return new StandaloneFilterWindow (getApplicationName(),
                                       LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                       std::unique_ptr<StandalonePluginHolder> (createPluginHolder()));
}

StandalonePluginHolder* StandaloneFilterApp::createPluginHolder()
{
    return new StandalonePluginHolder (appProperties.getUserSettings(), false, {}, nullptr, {}, false);
}

void StandaloneFilterApp::initialise (const String&)
{
    // Done before createWindow(), so the hooks are in place when the editor is built.
    tarnwick::appkit::standalone_inputs_held::installInputHost();
    // Captures nothing and looks the application up when the signal arrives, doing nothing if it
    // has gone.
    quitSignals.install ([]
                         {
        if (auto* app = JUCEApplicationBase::getInstance())
            app->systemRequestedQuit(); });

    mainWindow.reset (createWindow());

    if (mainWindow != nullptr)
        mainWindow->setVisible (true);
    else
        pluginHolder.reset (createPluginHolder());
}

void StandaloneFilterApp::shutdown()
{
    // Goes first, so that a late signal can't ask to quit again while the parts below are being
    // destroyed.
    quitSignals.remove();
    pluginHolder = nullptr;
    mainWindow = nullptr;

    // Has to follow the window's destruction, which puts the window position into these settings;
    // saved earlier, the position would be lost.
    if (! appProperties.saveIfNeeded())
        settings_check::reportUnwritable (settingsOptions().getDefaultFile());
}

void StandaloneFilterApp::saveState()
{
    if (pluginHolder != nullptr)
        pluginHolder->savePluginState();

    // After initialise() the holder belongs either to the window or to the application, so one of
    // the two branches saves.
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();
}

void StandaloneFilterApp::systemRequestedQuit()
{
    saveState();

    // True means something modal was still open. The request then repeats every 100 ms, saving the
    // state again each time, until nothing is left to cancel.
    if (ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Modal components close asynchronously; ask again once they have had time to go.
        Timer::callAfterDelay (100, []
                               {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit(); });
        return;
    }

    quit();
}
} // namespace juce
