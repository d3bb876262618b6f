/*
 * Paints version stamps, load badges with their panels, and about panels onto Sheets, and saves
 * them as PNGs. The helpers feed these components fixed or seeded numbers and scratch settings, so
 * neither a running audio engine nor the user's own settings are involved. Each helper reports
 * whether its files were saved, and aboutSheets combines the answers without stopping at a
 * failure. The chosen language is shared state, which aboutSheet sets for one panel and then
 * clears.
 */
#include "tools/gallery/AboutSheets.h"

#include "appkit/AboutPanel.h"
#include "appkit/BrandFonts.h"
#include "appkit/Translations.h"
#include "appkit/VersionStamp.h"
#include "editor/AboutConfig.h"
#include "editor/Theme.h"
#include "tools/gallery/ChromeSheets.h"
#include "tools/gallery/SavePng.h"
#include "update/Card.h"

namespace solvane::gallery
{
namespace
{
using namespace tarnwick::appkit;

// A checker of the product's kind whose memory lives in a scratch file.
struct Checker
{
    explicit Checker (const char* seen = nullptr)
    {
        // Written before the checker is made, so the value is already there at its first look. A
        // null seen leaves the scratch settings empty.
        if (seen != nullptr)
            file.setValue ("updateLastSeenLatest", seen);
        auto c = updateConfigFor (kCard, kVersion);
        // The lambda hands out the address of this object's own file, so a Checker has to stay
        // where it was built.
        c.settings = [this]
        { return &file; };
        checker = std::make_unique<UpdateChecker> (c);
    }
    // The order of these members matters: file needs temp's path when it is built, and on
    // destruction checker goes before the file it points to.
    juce::TemporaryFile temp { ".settings" };
    juce::PropertiesFile file { temp.getFile(), juce::PropertiesFile::Options() };
    std::unique_ptr<UpdateChecker> checker;
};

bool statusSheet (const juce::File& dir)
{
    Checker none, known ("0.2.0");
    Sheet sheet (kGround);
    VersionStamp plain (*none.checker, "Standalone"), dotted (*known.checker, "Standalone"), narrow (*none.checker, "Standalone");
    for (auto* s : { &plain, &dotted, &narrow })
    {
        s->setFace (brand::wordmarkTypeface(), 0.06f);
        s->setColours (theme::textDim, theme::text, theme::orange);
    }
    const int w = juce::roundToInt (plain.textWidth (plain.longText)) + 4;
    sheet.place (plain, 10, 8, w, 22);
    sheet.place (dotted, 10, 38, w + 13, 22);
    // Sized from the short text instead of the long one, to show a stamp that lacks room for its
    // full wording.
    sheet.place (narrow, 10, 68, juce::roundToInt (narrow.textWidth (narrow.shortText)) + 4, 22);

    std::vector<std::unique_ptr<PerfBadge>> badges;
    const float loads[] = { 3.2f, 61.5f, 92.0f };
    for (int i = 0; i < 3; ++i)
    {
        auto b = std::make_unique<PerfBadge> (about::perfConfig());
        b->latencySamples = 64 * i;
        b->load = loads[i];
        sheet.place (*b, 200, 8 + 30 * i, 110, 22);
        badges.push_back (std::move (b));
    }
    sheet.setSize (330, 98);
    return tools::save (sheet, 2.0f, dir.getChildFile ("status-corner.png"));
}

bool loadSheets (const juce::File& dir)
{
    LoadMeter meter (2);
    meter.prepare (48000.0, 512);
    // A fixed seed repeats the same timings on each run, so the pictures can be compared.
    juce::Random random (7);
    for (int i = 0; i < 400; ++i)
    {
        // A block of 512 samples at 48 kHz lasts about 10.7 ms. Ordinary blocks are busy for 1.2
        // to 2.0 ms, roughly 11 to 19 %, while blocks 0, 97, 194, 291 and 388 take 12.8 ms, or 120
        // %, and so overrun.
        const double busy = i % 97 == 0 ? 0.0128 : 0.0012 + 0.0008 * random.nextDouble();
        const double stages[] = { busy * 0.8, busy * 0.2 };
        meter.block (stages, busy, 512);
    }
    LoadPanel panel (meter, about::loadPanelConfig());
    Sheet sheet (theme::panel);
    sheet.place (panel, 0, 0, panel.getWidth(), panel.getHeight());
    sheet.setSize (panel.getWidth(), panel.getHeight());
    bool ok = tools::save (sheet, 1.0f, dir.getChildFile ("load-panel.png"));
    ok &= tools::save (sheet, 2.0f, dir.getChildFile ("load-panel@2x.png"));

    PerfBadge badge (about::perfConfig());
    badge.latencySamples = 0;
    badge.load = 12.5f;
    PerfBadge::Panel own (badge);
    Sheet small (theme::panel);
    small.place (own, 0, 0, own.getWidth(), own.getHeight());
    small.setSize (own.getWidth(), own.getHeight());
    ok &= tools::save (small, 2.0f, dir.getChildFile ("perf-badge-panel.png"));
    return ok;
}

bool aboutSheet (const char* language, const char* seen, const juce::File& file)
{
    // Set before the badge and panel are built. The choice is cleared again ahead of the save, so
    // text has to be looked up during construction to follow it.
    i18n::detail::chosen() = language;
    Checker checker (seen);
    VersionBadge badge (*checker.checker, about::badgeConfig(), "Standalone");
    VersionBadge::Panel panel (badge, badge.config, "Standalone", nullptr);
    panel.framed = true;
    panel.closeButton.setVisible (true);
    Sheet sheet (kGround);
    sheet.place (panel, 0, 0, panel.getWidth(), panel.getHeight());
    sheet.setSize (panel.getWidth(), panel.getHeight());
    i18n::detail::chosen() = {};
    return tools::save (sheet, 1.0f, file);
}
} // namespace

bool aboutSheets (const juce::File& dir)
{
    bool ok = statusSheet (dir);
    // &= evaluates its right side even when ok is already false, so the later sheets are still
    // painted.
    ok &= loadSheets (dir);
    ok &= aboutSheet ("en", nullptr, dir.getChildFile ("about-panel.png"));
    ok &= aboutSheet ("en", "0.2.0", dir.getChildFile ("about-panel-update.png"));
    ok &= aboutSheet ("de", "0.2.0", dir.getChildFile ("about-panel-de.png"));
    ok &= aboutSheet ("uk", nullptr, dir.getChildFile ("about-panel-uk.png"));
    return ok;
}
} // namespace solvane::gallery
