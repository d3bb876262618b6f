// Every file the product keeps lies under one root: $XDG_CONFIG_HOME when it is set, else
// ~/.config.
#include "processor/Settings.h"
#include "sky/GlGuard.h"
#include "standalone/StandaloneFilterApp.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
// Points HOME at a scratch folder, then sets or removes XDG_CONFIG_HOME for each case and compares
// three computed paths with the root that case expects. The standalone options put their file
// directly in that root, while Settings and GlGuard use the Pellomar/Solvane folder below it.
TEST (SettingsRoot, AllSettingsFilesShareOneRoot)
{
    const juce::TemporaryFile scratch;
    const auto home = scratch.getFile().getChildFile ("home");
    const auto config = scratch.getFile().getChildFile ("elsewhere");
    ASSERT_TRUE (home.createDirectory());
    ScopedEnvironment homeEnv ("HOME", home.getFullPathName().toRawUTF8());
    ScopedEnvironment noGlDir ("TARNWICK_GL_DIR", "");

    struct Case
    {
        const char* xdg; // null: not set
        juce::File root;
    };
    // A relative path counts as not set, so relative/config must give the same root as null:
    // .config under the scratch home.
    const Case cases[] = {
        { config.getFullPathName().toRawUTF8(), config },
        { nullptr, home.getChildFile (".config") },
        { "relative/config", home.getChildFile (".config") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xdg != nullptr ? c.xdg : "(not set)");
        ScopedEnvironment xdg ("XDG_CONFIG_HOME", c.xdg != nullptr ? c.xdg : "");
        // Runs after the scoped object is built, so the variable is absent when the paths below
        // are asked for.
        if (c.xdg == nullptr)
            unsetenv ("XDG_CONFIG_HOME");

        EXPECT_EQ (juce::StandaloneFilterApp::settingsOptions().getDefaultFile(), c.root.getChildFile ("Solvane.settings"));
        EXPECT_EQ (Settings::location(), c.root.getChildFile ("Pellomar/Solvane/Solvane.settings"));
        const tarnwick::appkit::GlGuard guard ({ "Pellomar", "Solvane", "0.1.4", {}, 3, 3000 });
        EXPECT_EQ (guard.folder(), c.root.getChildFile ("Pellomar/Solvane"));
    }
    scratch.getFile().deleteRecursively();
}
} // namespace solvane::tests
