/*
 * Fills the shared input host with functions that reach the standalone picker. Each looks the
 * picker up when called, so they can be installed before it exists and until then give 0 inputs,
 * empty words and an untouched menu.
 */
#include "standalone/InputHostInstall.h"

#include "editor/InputHost.h"
#include "standalone/StandaloneInputsPicker.h"

namespace tarnwick::appkit::standalone_inputs_held
{
void installInputHost()
{
    using Picker = StandaloneInputs::Picker;
    auto& host = solvane::ui::InputHost::installed();

    // The picker registers itself and lives until JUCE deletes it at application shutdown.
    host.start = [] (const StandaloneInputs::Config& config)
    {
        // A repeated start keeps the existing picker and ignores the new config; without a plugin
        // holder none is made.
        if (Picker::instance == nullptr)
            if (auto* holder = juce::StandalonePluginHolder::currentInstance)
                new Picker (*holder, config);
    };
    host.inputs = []
    { return Picker::instance != nullptr ? Picker::instance->numInputs : 0; };
    host.words = []
    { return Picker::instance != nullptr ? StandaloneInputs::words (Picker::instance->currentChoice) : juce::String(); };
    host.fill = [] (juce::PopupMenu& menu)
    {
        if (auto* picker = Picker::instance)
            picker->addTo (menu, false);
    };
}
} // namespace tarnwick::appkit::standalone_inputs_held
