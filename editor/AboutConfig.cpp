/*
 * Turns build-time macros, theme colours and the product card into configuration values for the
 * status corner's widgets, and draws the application icon. Each config function builds a new value
 * on every call and keeps no state. The about panel receives drawIcon as a callback, so the icon
 * is painted when the panel asks for it. Macros the build leaves undefined fall back to empty text
 * or zero.
 */
#include "editor/AboutConfig.h"

#include "appkit/BrandDrawings.h"
#include "editor/Theme.h"
#include "resources/SolvaneIcon.h"
#include "update/Card.h"

#ifndef SOLVANE_COMMIT
#define SOLVANE_COMMIT ""
#endif
#ifndef SOLVANE_BUILD_TIME
#define SOLVANE_BUILD_TIME 0
#endif
#ifndef SOLVANE_DIRTY
#define SOLVANE_DIRTY 0
#endif
#ifndef SOLVANE_ARCH
#define SOLVANE_ARCH ""
#endif

namespace solvane::about
{
void drawIcon (juce::Graphics& g, float cx, float cy, float size)
{
    // The cache keeps the decoded image, so repeated paints need not decode the PNG again.
    const auto icon = juce::ImageCache::getFromMemory (SolvaneIcon::SolvanemacOS1024_png, SolvaneIcon::SolvanemacOS1024_pngSize);
    if (! icon.isValid())
        return;
    // Scales up for the margin around the artwork: a size of 103 gives a side of 128.
    const float side = size * 1024.0f / 824.0f;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (icon, juce::Rectangle<float> (side, side).withCentre ({ cx, cy }));
}

juce::String buildCommit() { return SOLVANE_COMMIT; }

tarnwick::appkit::VersionBadge::Config badgeConfig()
{
    tarnwick::appkit::VersionBadge::Config c;
    // A copy, so the accent set here leaves kCard as it is.
    auto card = kCard;
    card.accent = tarnwick::appkit::brand::violet;
    c.card = card;
    c.pageLink = juce::String (std::string (kCard.page)) + "?utm_source=solvane&utm_medium=plugin";
    // The build's own stamps, taken when the build was configured.
    c.commit = buildCommit();
    c.buildTime = SOLVANE_BUILD_TIME;
    c.dirty = SOLVANE_DIRTY != 0;
    c.platform = tarnwick::appkit::brand::platformName();
    c.arch = SOLVANE_ARCH;
    c.aboutArt = drawIcon;
    // Without a commit the row is left out.
    if (c.commit.isNotEmpty())
        c.dependencies.push_back ({ "tarnwick-space-core", c.commit, {}, {}, {} });
    // The version text reads "JUCE v" and the number; only what follows the space is kept.
    c.dependencies.push_back ({ "JUCE", juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf (" ", false, false), {}, {}, {} });
    c.accent = theme::violet;
    c.linkColour = theme::lilac;
    c.highlight = theme::orange;
    c.textInk = theme::text;
    c.panelFill = theme::panel;
    return c;
}

tarnwick::appkit::PerfBadge::Config perfConfig()
{
    // The escaped bytes are a UTF-8 dash, so the text must be marked as UTF-8 for juce::String.
    return { {}, "DSP load", juce::String (juce::CharPointer_UTF8 ("DSP latency & load \xe2\x80\x94 click for the per-stage breakdown")), juce::Colour (0xffd8d8d8u) };
}

tarnwick::appkit::LoadPanel::Config loadPanelConfig()
{
    tarnwick::appkit::LoadPanel::Config c;
    c.product = "Solvane";
    c.stages = { "CHAIN", "OTHER" };
    c.text = theme::text;
    c.textDim = theme::textDim;
    c.textFaint = theme::textFaint;
    c.well = theme::well;
    c.panelHi = theme::panelHi;
    c.line = theme::line;
    c.lineHi = theme::lineHi;
    c.violet = theme::violet;
    c.lilac = theme::lilac;
    c.orange = theme::orange;
    return c;
}
} // namespace solvane::about
