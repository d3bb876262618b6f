/*
 * Fills in a picker configuration with a way to find the settings file, the theme's colours and a
 * font. The settings are looked up when the callback is called, from the processor it is given.
 */
#include "editor/InputConfig.h"

#include "editor/Theme.h"
#include "processor/SolvaneProcessor.h"

namespace solvane::ui
{
tarnwick::appkit::standalone_inputs_held::StandaloneInputs::Config inputConfig (tarnwick::appkit::chrome::MenuLook& look)
{
    tarnwick::appkit::standalone_inputs_held::StandaloneInputs::Config config;

    config.settings = [] (juce::AudioProcessor& p) -> juce::PropertySet*
    {
        auto* product = dynamic_cast<SolvaneProcessor*> (&p);
        // Another kind of processor gives null. The pointer is borrowed; the settings object keeps
        // ownership.
        return product != nullptr ? product->settings->file.get() : nullptr;
    };

    auto& style = config.style;
    style.background = theme::panelHi;
    style.title = theme::textDim;
    style.label = theme::textDim;
    style.accent = theme::orange;
    style.selectedFill = theme::panel;
    style.meter = theme::violet;
    style.meterHot = theme::orange;

    // The picker outlives the editor whose look this is, so the font is taken by value.
    const auto font = look.face != nullptr ? look.fontAt (14.0f) : look.getPopupMenuFont();
    // Each call returns a resized copy of the captured font, and nothing in it refers back to
    // `look`.
    style.font = [font] (float height)
    { return font.withHeight (height); };
    return config;
}
} // namespace solvane::ui
