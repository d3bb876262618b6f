/*
 * Checks three status displays: a version text with an update dot, a load badge with its pop-up
 * panel, and a larger load panel with a text report. The version texts read an UpdateChecker that
 * runs on a temporary settings file, and the load panel reads a LoadMeter whose figures the tests
 * set by hand. Texts and bounds are compared directly; colours and text choice are checked by
 * painting a component into an image and looking at its pixels.
 */
#include "appkit/LoadPanel.h"
#include "appkit/PerfBadge.h"
#include "appkit/VersionStamp.h"
#include "support/MouseEvents.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
struct CheckerRig
{
    explicit CheckerRig (const char* version, const char* seen = nullptr)
    {
        if (seen != nullptr)
        {
            // The remembered release goes in before the checker is made, so a stamp built right
            // afterwards can already show its dot.
            file.setValue ("updateLastSeenLatest", seen);
            file.saveIfNeeded();
        }
        UpdateChecker::Config c;
        c.version = version;
        c.siteProduct = "solvane";
        c.settings = [this]
        { return &file; };
        checker = std::make_unique<UpdateChecker> (c);
    }
    // The order of these members matters: file needs temp's path, and on destruction the checker
    // goes first, while the file its settings hook points to still exists.
    juce::TemporaryFile temp { ".settings" };
    juce::PropertiesFile file { temp.getFile(), juce::PropertiesFile::Options() };
    std::unique_ptr<UpdateChecker> checker;
};

juce::MouseEvent upAt (juce::Component& c, juce::Point<float> at) { return mouseAt (c, at, juce::ModifierKeys()); }

bool hasColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Nearly transparent pixels, such as the smoothed edges of a shape, do not count.
            // Outside the image juce returns a transparent pixel, so an area reaching past the
            // edge just finds nothing there.
            if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }
    return false;
}
} // namespace

TEST (VersionStamp, Texts)
{
    // Three plain dotted numbers come back with one lower-case v and no mark; the rest get a "+".
    // A pre-release tail is cut, so 0.1.4-beta.2 gives v0.1.4+, while a fourth part or a
    // seven-digit one stays and is marked. An empty version counts as 0.0.0.
    const struct
    {
        const char *version, *shortText;
    } cases[] = {
        { "v0.1.4", "v0.1.4" },
        { "0.1.4-beta.2", "v0.1.4+" },
        { "", "v0.0.0+" },
        { "v", "v0.0.0+" },
        { "1.2.3.4", "v1.2.3.4+" },
        { "V2.0.10", "v2.0.10" },
        { " v1.2.3 ", "v1.2.3" },
        { "1.2.1234567", "v1.2.1234567+" },
        { "1.2.", "v1.2.+" },
        { "dev", "vdev+" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VersionStamp::shortTextFor (c.version), c.shortText) << c.version;

    CheckerRig rig ("v0.1.4");
    VersionStamp stamp (*rig.checker, "Standalone");
    EXPECT_EQ (stamp.shortText, "v0.1.4");
    EXPECT_EQ (stamp.longText, juce::String (juce::CharPointer_UTF8 ("v0.1.4 \xc2\xb7 Standalone")));
    EXPECT_FALSE (stamp.updateShown);
    EXPECT_EQ (stamp.getTooltip(), "Version, build stamp and updates");
    stamp.tracking = 0.06f;
    const float plain = VersionStamp (*rig.checker, "x").textWidth ("v0.1.4");
    // Spacing goes between letters only: the six characters of "v0.1.4" have five gaps of 0.06 *
    // 11 = 0.66 pixels, 3.3 in all. A single letter has no gap and keeps its width.
    EXPECT_NEAR (stamp.textWidth ("v0.1.4"), plain + 5 * 0.06f * 11.0f, 0.01f);
    EXPECT_NEAR (stamp.textWidth ("v"), VersionStamp (*rig.checker, "x").textWidth ("v"), 0.01f);
}

TEST (VersionStamp, DotTooltipAndClick)
{
    // The remembered 0.1.5 is newer than the running 0.1.4, and that alone must bring up the dot.
    CheckerRig known ("v0.1.4", "0.1.5");
    VersionStamp stamp (*known.checker, "Standalone");
    EXPECT_TRUE (stamp.updateShown);
    EXPECT_EQ (stamp.getTooltip(), "A newer release is available. Click for version and updates");
    stamp.setSize (juce::roundToInt (stamp.textWidth (stamp.shortText)) + 15, 22);
    const auto image = paintOf (stamp);
    // The text is drawn against the right edge, so the 15 extra pixels lie to its left. The dot's
    // square then starts at x = 6, and at y = 8 to be centred in the height of 22.
    const int left = stamp.getWidth() - juce::roundToInt (stamp.textWidth (stamp.shortText));
    EXPECT_TRUE (hasColour (image, { left - 9, 11 - 3, 6, 6 }, stamp.dotColour)); // the dot, 9 px before the text

    int clicks = 0;
    stamp.mouseUp (upAt (stamp, { 5.0f, 5.0f })); // no action installed
    stamp.onClick = [&]
    { ++clicks; };
    stamp.mouseUp (upAt (stamp, { 5.0f, 5.0f }));
    stamp.mouseUp (upAt (stamp, { -3.0f, 5.0f }));
    stamp.mouseUp (upAt (stamp, { 5.0f, 40.0f }));
    // One click out of four calls: the first came before an action was set and must simply do
    // nothing, and the last two were released outside the stamp.
    EXPECT_EQ (clicks, 1);
}

TEST (VersionStamp, ChoosesTheLongTextWhenItFits)
{
    CheckerRig rig ("v0.1.4");
    VersionStamp stamp (*rig.checker, "Standalone");
    const auto inkWidthAt = [&] (int width)
    {
        stamp.setSize (width, 22);
        return inkBounds (paintOf (stamp), 10).getWidth();
    };
    const int longW = (int) std::ceil (stamp.textWidth (stamp.longText)) + 1;
    // Two pixels less is ceil (width) - 1, which is below the text's real width, so the short text
    // must be drawn. The helper sets the size before each painting, so the order of the two calls
    // does not matter.
    EXPECT_GT (inkWidthAt (longW), inkWidthAt (longW - 2) + 20);
}

TEST (PerfBadge, TextAndColour)
{
    PerfBadge badge ({ {}, "DSP load", "tip", juce::Colour (0xffd8d8d8u) });
    EXPECT_EQ (badge.getTooltip(), "tip");
    // The colour goes by the raw load and the text by the rounded one: 49.96 prints as 50.0% but
    // is still idle. The limits belong to the higher step, so exactly 50 is warm and exactly 80 is
    // hot.
    const struct
    {
        int latency;
        float load;
        const char* text;
        juce::Colour ink;
    } cases[] = {
        { 0, 0.0f, "0 smp  0.0%", badge.idleColour },
        { 64, 12.5f, "64 smp  12.5%", badge.idleColour },
        { 64, 49.96f, "64 smp  50.0%", badge.idleColour },
        { 64, 50.0f, "64 smp  50.0%", badge.warmColour },
        { 64, 80.0f, "64 smp  80.0%", badge.hotColour },
        { 1, std::numeric_limits<float>::quiet_NaN(), "1 smp  nan%", badge.hotColour },
    };
    for (const auto& c : cases)
    {
        badge.latencySamples = c.latency;
        badge.load = c.load;
        EXPECT_EQ (badge.ink(), c.ink) << c.text;
        // C libraries spell NaN differently, so only its colour is checked. Every ordered
        // comparison with NaN is false, so ink() has to end in the hot colour when no lower step
        // matches.
        if (! std::isnan (c.load))
        {
            EXPECT_EQ (badge.text(), c.text);
        }
    }

    int clicks = 0;
    badge.setSize (90, 20);
    badge.onClick = [&]
    { ++clicks; };
    badge.mouseUp (upAt (badge, { 10.0f, 10.0f }));
    badge.mouseUp (upAt (badge, { 100.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);
}

TEST (PerfBadge, OwnPanel)
{
    PerfBadge badge ({ { { "DSP", juce::Colours::red } }, "DSP load", "", juce::Colour (0xffd8d8d8u) });
    PerfBadge::Panel panel (badge);
    EXPECT_EQ (panel.getWidth(), 236);
    EXPECT_EQ (panel.getHeight(), 118);
    PerfBadge bare ({ {}, "DSP load", "", juce::Colours::white });
    PerfBadge::Panel rowless (bare);
    // One row is worth 20 pixels: 118 with it, 98 without.
    EXPECT_EQ (rowless.getHeight(), 98);

    // A full bar at 150 %, none below 0.
    const auto fillOf = [&] (float percent)
    {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        // Of the 200 pixels 60, 44 and 8 are not part of the bar, which leaves 88: 150 % is held
        // at 88 and 50 % fills 44. The tolerance of 2 allows for the ends of the fill.
        panel.drawBar (g, { 0, 0, 200, 20 }, "x", percent, juce::Colours::red, false);
        int red = 0;
        for (int x = 0; x < 200; ++x)
            red += image.getPixelAt (x, 10).getRed() > 200 && image.getPixelAt (x, 10).getGreen() < 60;
        return red;
    };
    EXPECT_EQ (fillOf (-5.0f), 0);
    EXPECT_NEAR (fillOf (150.0f), 200 - 60 - 44 - 8, 2);
    EXPECT_NEAR (fillOf (50.0f), (200 - 60 - 44 - 8) / 2, 2);
}

TEST (LoadPanel, SizeLayoutAndReport)
{
    LoadMeter meter (2);
    meter.prepare (48000.0, 512);
    LoadPanel::Config config;
    config.product = "Solvane";
    config.stages = { "CHAIN", "OTHER" };
    LoadPanel panel (meter, config);
    EXPECT_EQ (panel.getWidth(), 340);
    EXPECT_EQ (panel.getHeight(), 240);

    const auto l = panel.layout();
    // Two stages and the total. The rows start at 108 and are 24 high, so the third ends at 180,
    // where the overruns line begins.
    ASSERT_EQ (l.rows.size(), 3u);
    EXPECT_EQ (l.header, juce::Rectangle<int> (12, 6, 316, 24));
    EXPECT_EQ (l.graph, juce::Rectangle<int> (12, 30, 316, 70));
    EXPECT_EQ (l.rows[0], juce::Rectangle<int> (12, 108, 316, 24));
    EXPECT_EQ (l.rows[2], juce::Rectangle<int> (12, 156, 316, 24));
    EXPECT_EQ (l.overruns, juce::Rectangle<int> (12, 180, 316, 26));
    EXPECT_EQ (l.reset, juce::Rectangle<int> (12, 208, 90, 26));
    EXPECT_EQ (l.copy, juce::Rectangle<int> (238, 208, 90, 26));
    EXPECT_EQ (l.reset.getY() - l.overruns.getBottom(), 2);

    meter.mean[0] = 12.34f;
    meter.worst[0] = 100.4f;
    // Index 2, one past the stages, is the total. It is a figure of its own and not the sum of the
    // stages: the report shows 20.0% beside 12.3% and 0.0%.
    meter.mean[2] = 20.0f;
    meter.worst[2] = 99.6f;
    meter.overruns = 3;
    // The report does not show the history; this entry is here so that clearMeter has something to
    // clear.
    meter.history[5] = 200.0f;
    EXPECT_EQ (panel.report(), "Solvane DSP report  |  48.0 kHz  |  block 512\n"
                               "STAGE          MEAN    WORST\n"
                               "CHAIN         12.3%     100%\n"
                               "OTHER          0.0%       0%\n"
                               "TOTAL         20.0%     100%\n"
                               "OVERRUNS 3\n");

    panel.clearMeter();
    EXPECT_EQ (meter.worst[0].load(), 0.0f);
    EXPECT_EQ (meter.overruns.load(), 0);
    EXPECT_EQ (meter.history[5].load(), 0.0f);
    EXPECT_FLOAT_EQ (meter.mean[0].load(), 12.34f); // means stay
}

TEST (LoadPanel, ColoursFollowTheUnroundedFigures)
{
    LoadMeter meter (2);
    meter.prepare (48000.0, 512);
    LoadPanel::Config config;
    config.stages = { "CHAIN", "OTHER" };
    LoadPanel panel (meter, config);
    const auto l = panel.layout();
    // The worst figure sits in the last 52 pixels of a row, so the test for orange there cannot be
    // met by the mean beside it.
    const auto worstCell = [&] (int row)
    { return l.rows[(std::size_t) row].withTrimmedLeft (l.rows[0].getWidth() - 52); };

    meter.worst[0] = 100.4f;                                                      // shows 100 but already orange
    meter.worst[1] = 99.6f;                                                       // shows 100 in the faint colour
    // The index comes down to historyIndex itself, since 1 + 119 is a full round of 120; it is
    // written as the oldest entry plus 119 steps.
    meter.history[(std::size_t) ((meter.historyIndex + 1 + 119) % 120)] = 200.0f; // the newest bar, full height
    auto image = paintOf (panel);
    // Thin smoothed letters seldom reach the full colour, hence 40 instead of the default
    // tolerance of 12.
    EXPECT_TRUE (hasColour (image, worstCell (0), config.orange, 40));
    EXPECT_FALSE (hasColour (image, worstCell (1), config.orange, 40));
    EXPECT_TRUE (hasColour (image, { l.graph.getRight() - 3, l.graph.getY() + 2, 2, 4 }, config.orange));

    panel.clearMeter();
    image = paintOf (panel);
    EXPECT_FALSE (hasColour (image, l.graph, config.orange));
    EXPECT_FALSE (hasColour (image, worstCell (0), config.orange, 40));
}

TEST (LoadPanel, ShortStageListsAndLongNames)
{
    LoadMeter meter (2);
    meter.prepare (44100.0, 64);
    LoadPanel::Config config;
    // One name for two stages, and that name takes 200 bytes in UTF-8, so the report has to cope
    // with both a missing name and one too long for its line.
    config.stages = { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 100) };
    LoadPanel panel (meter, config);
    const auto lines = juce::StringArray::fromLines (panel.report());
    ASSERT_GE (lines.size(), 5);
    EXPECT_TRUE (lines[3].startsWith ("           ")) << lines[3]; // OTHER has no name
    const auto cut = lines[2].toStdString();
    EXPECT_LE (cut.size(), (std::size_t) LoadPanel::kReportLine);
    // A cut in the middle of a letter would leave half of its two bytes, which is not valid UTF-8.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (cut.c_str(), (int) cut.size()));
    EXPECT_EQ (cut.size() % 2, 0u); // whole two-byte letters only
}
} // namespace solvane::tests
