/*
 * Checks the texts made from a version, a git-style stamp and a build time, then the query of the
 * donation link and the scaling of two brand drawings. Most tests are tables of an input and its
 * expected text, with the input printed on failure. Build times depend on the process's time zone,
 * which Zone sets for one case at a time. The drawings are painted into an image and measured by
 * their ink.
 */
#include "appkit/AboutPanel.h"
#include "appkit/BrandDrawings.h"
#include "support/Painting.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace solvane::tests
{
using tarnwick::appkit::VersionBadge;

namespace
{
// Sets the local time zone for one scope.
struct Zone
{
    // tzset() must follow the change of TZ, since it is what makes the C library read the variable
    // again.
    explicit Zone (const char* tz)
        : variable (std::in_place, "TZ", tz)
    {
        tzset();
    }
    ~Zone()
    {
        // The variable is let go before tzset(), so that the zone is read again after the change
        // and not before it.
        variable.reset();
        tzset();
    }
    // Optional so that the destructor can end it early; a plain member would live until after the
    // destructor's body, too late for tzset().
    std::optional<ScopedEnvironment> variable;
};
} // namespace

TEST (VersionTexts, DisplayAndReleaseTags)
{
    // A leading digit gains a v and a capital V becomes small, while text such as "dev" or a bare
    // commit hash stays as it is. The release tag also drops a suffix: "1.2.3+build5" is shown
    // whole but released as "v1.2.3".
    const struct
    {
        const char *version, *display, *release;
    } cases[] = {
        { "0.1.4", "v0.1.4", "v0.1.4" },
        { "  v0.1.4 ", "v0.1.4", "v0.1.4" },
        { "V1.2", "v1.2", "v1.2" },
        { "dev", "dev", "dev" },
        { "", "", "" },
        { "dd3495b", "dd3495b", "dd3495b" },
        { "v0.1.4-rc1", "v0.1.4-rc1", "v0.1.4" },
        { "1.2.3+build5", "v1.2.3+build5", "v1.2.3" },
        { "v", "v", "v" },
        { "v1.2.3.4", "v1.2.3.4", "v1.2.3.4" },
        { "1234567.0.0", "v1234567.0.0", "v1234567.0.0" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (VersionBadge::displayVersionTag (c.version), c.display) << c.version;
        EXPECT_EQ (VersionBadge::releaseTagForCurrentVersion (c.version), c.release) << c.version;
    }
}

TEST (VersionTexts, SplitStamp)
{
    // In the first row the commit count 3 is dropped, the hash keeps its g, and the state reads
    // "local+dirty" although dirty comes first in the stamp. An unknown ending such as "-x" is
    // ignored.
    const struct
    {
        const char *stamp, *tag, *state, *commit;
    } cases[] = {
        { "v0.1.4-3-gdb55981-dirty (local)", "v0.1.4", "local+dirty", "gdb55981" },
        { "v1.0-dirty", "v1.0", "dirty", "" },
        { "v1.0 (LOCAL)", "v1.0", "local", "" },
        { "dd3495b", "dd3495b", "", "" },
        { "v2.0-10-gabc1234", "v2.0", "", "gabc1234" },
        { "-gabc", "", "", "" },
        { "  v1.0-1-g12-x  ", "v1.0", "", "g12" },
        { "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto cells = VersionBadge::Panel::splitStamp (c.stamp);
        EXPECT_EQ (cells.tag, c.tag) << c.stamp;
        EXPECT_EQ (cells.state, c.state) << c.stamp;
        EXPECT_EQ (cells.commit, c.commit) << c.stamp;
        // The stamp holds no build time, so splitStamp leaves that cell empty.
        EXPECT_TRUE (cells.build.isEmpty());
    }
}

TEST (VersionTexts, BuildStampInLocalTime)
{
    // The number's digits are year, month, day, hour, minute and second in UTC. TZ strings count
    // westwards, so "CET-1" is shown as UTC+1, and "PST8" moves 02:00 on the 6th back to 18:00 on
    // the 5th. Seconds are cut off, not rounded. A number that is no real date and time comes back
    // as plain digits.
    const struct
    {
        const char* zone;
        juce::int64 stamp;
        const char* shown;
    } cases[] = {
        { "UTC0", 20261206122838, "2026-12-06 12:28 (UTC)" },
        { "CET-1", 20261206122838, "2026-12-06 13:28 (UTC+1)" },
        { "IST-5:30", 20261206122838, "2026-12-06 17:58 (UTC+5:30)" },
        { "PST8", 20261206020000, "2026-12-05 18:00 (UTC-8)" },
        { "UTC0", 20240229235959, "2024-02-29 23:59 (UTC)" },
        { "UTC0", 20230229120000, "20230229120000" }, // no February 29th in 2023
        { "UTC0", 21000229120000, "21000229120000" },
        { "UTC0", 20000229120000, "2000-02-29 12:00 (UTC)" },
        { "UTC0", 20261230120000, "2026-12-30 12:00 (UTC)" },
        { "UTC0", 20261306122838, "20261306122838" },
        { "UTC0", 20261206242838, "20261206242838" },
        { "UTC0", 2026120612283, "2026120612283" },
        { "UTC0", 0, "0" },
        { "UTC0", -20261206122838, "-20261206122838" },
    };
    for (const auto& c : cases)
    {
        // Must be a named object: a temporary would reset the zone before the next statement runs.
        const Zone zone (c.zone);
        EXPECT_EQ (VersionBadge::prettyBuildStamp (c.stamp), c.shown) << c.zone << " " << c.stamp;
    }
}

TEST (VersionTexts, DonationLink)
{
    namespace brand = tarnwick::appkit::brand;
    // Keeps what follows the question mark, so only the parameters and their order are compared.
    const auto query = [] (const juce::URL& u)
    { return u.toString (true).fromFirstOccurrenceOf ("?", false, false); };
    // Built at run time because the key depends on the platform the test runs on.
    const auto platform = "platform=" + brand::platformKey();
    // Values are put in lower case and stripped of spaces and punctuation; inner runs of dashes
    // shrink to one and outer ones go. A value with nothing left, like "!!", loses its whole
    // parameter, and "&x=1" becomes the single value "x1".
    EXPECT_EQ (query (brand::feedThePelloLink ("Solvane", "https://example.org/feed-the-pello", "Standalone")), "from=solvane&" + platform + "&format=standalone");
    EXPECT_EQ (query (brand::feedThePelloLink ("--My Product--", "https://example.org/f", "VST3")), "from=myproduct&" + platform + "&format=vst3");
    EXPECT_EQ (query (brand::feedThePelloLink ("a--b-", "https://example.org/f", "")), "from=a-b&" + platform);
    EXPECT_EQ (query (brand::feedThePelloLink ("!!", "https://example.org/f", "&x=1")), platform + "&format=x1");
}

TEST (VersionTexts, BrandDrawingsScaleLinearly)
{
    namespace brand = tarnwick::appkit::brand;
    const auto inkAt = [] (float size, bool paw)
    {
        // Large enough for size 160 around the centre; clipped ink would spoil the ratio.
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        if (paw)
            brand::drawPaw (g, 100.0f, 100.0f, size, juce::Colours::white);
        else
            brand::drawOrbit (g, 100.0f, 100.0f, size, false);
        return inkBounds (image, 128);
    };
    for (const bool paw : { false, true })
    {
        const auto small = inkAt (40.0f, paw), big = inkAt (160.0f, paw);
        // A rounding error of one pixel in the small drawing counts four times here, hence the
        // tolerance of 4.
        EXPECT_NEAR (big.getWidth(), 4.0 * small.getWidth(), 4.0) << paw;
        EXPECT_NEAR (big.getHeight(), 4.0 * small.getHeight(), 4.0) << paw;
    }
    EXPECT_NEAR (inkAt (40.0f, false).getWidth(), 40, 1); // the disc is 40 units
}
} // namespace solvane::tests
