#pragma once
// What the face hands the chrome of the status corner: the about panel's configuration (card,
// build table, page, art, colours), the DSP-load badge's and the load panel's.
#include "appkit/LoadPanel.h"
#include "appkit/PerfBadge.h"
#include "appkit/VersionBadge.h"

namespace solvane::about
{
// The commit this build was made from (empty when the build had no git checkout): the about
// panel's engine row and the Setup menu's version line.
juce::String buildCommit();
tarnwick::appkit::VersionBadge::Config badgeConfig();
tarnwick::appkit::PerfBadge::Config perfConfig();
tarnwick::appkit::LoadPanel::Config loadPanelConfig();

// Draws the application icon so that its artwork (824 of its 1024 pixels) has the given size.
void drawIcon (juce::Graphics& g, float cx, float cy, float size);
} // namespace solvane::about
