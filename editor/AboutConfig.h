#pragma once
// What the face hands the chrome of the status corner: the about panel's configuration (card,
// build table, page, art, colours), the DSP-load badge's and the load panel's.
#include "appkit/LoadPanel.h"
#include "appkit/PerfBadge.h"
#include "appkit/VersionBadge.h"

namespace solvane::about
{
tarnwick::appkit::VersionBadge::Config badgeConfig();
tarnwick::appkit::PerfBadge::Config perfConfig();
tarnwick::appkit::LoadPanel::Config loadPanelConfig();

// Draws the application icon so that its artwork (824 of its 1024 pixels) has the given size.
void drawIcon (juce::Graphics& g, float cx, float cy, float size);
} // namespace solvane::about
