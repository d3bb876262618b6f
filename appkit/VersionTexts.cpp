// The about panel's pure text rules: display and release tags, git-describe stamps split into
// table cells, and the build time in local time.
#include "appkit/AboutPanel.h"
#include "update/VersionRules.h"

namespace tarnwick::appkit
{
namespace
{
bool startsWithV (const juce::String& s) { return s.startsWithChar ('v') || s.startsWithChar ('V'); }

// Accepts one leading v at most: in "vv1.2.3" a v is left after the first is removed, and the
// digit test fails.
bool isPlainTriple (const juce::String& core)
{
    const auto bare = startsWithV (core) ? core.substring (1) : core;
    return bare.isNotEmpty() && juce::CharacterFunctions::isDigit (bare[0]) && update::isTriple (bare.toStdString());
}

juce::String two (int n) { return juce::String (n).paddedLeft ('0', 2); }
} // namespace

// "V1.2" and "1.2" both become "v1.2", a name such as "main" stays as it is, and blank input gives
// an empty string.
juce::String VersionBadge::displayVersionTag (juce::String v)
{
    v = v.trim();
    if (v.isEmpty())
        return {};
    if (startsWithV (v))
        return "v" + v.substring (1);
    if (juce::CharacterFunctions::isDigit (v[0]))
        return "v" + v;
    return v;
}

juce::String VersionBadge::releaseTagForCurrentVersion (juce::String v)
{
    const auto t = displayVersionTag (v);
    // "1.4.0-3-gabc" is cut to "v1.4.0" and returned as that. "main-2" is cut to "main", which is
    // no version, so the whole text is returned.
    const auto core = t.upToFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("+", false, false);
    return isPlainTriple (core) ? core : t;
}

// "v1.2.3-4-gabc123-dirty (local)" gives the tag "v1.2.3", the commit "gabc123" with its g kept,
// and the state "local+dirty". Cells without a match keep their initial values.
VersionBadge::Panel::Cells VersionBadge::Panel::splitStamp (juce::String s)
{
    Cells c;
    s = s.trim();
    const auto first = s.upToFirstOccurrenceOf (" ", false, false);
    c.tag = first.upToFirstOccurrenceOf ("-", false, false);
    if (s.containsIgnoreCase ("(local)"))
        c.state = "local";
    // Has to follow the test for "(local)", because it extends the state set there.
    if (first.endsWithIgnoreCase ("-dirty"))
        c.state = c.state == "local" ? "local+dirty" : "dirty";
    // The last "-g" is used, since the tag itself may contain one: "v1-gamma-2-gabc" gives "gabc".
    const int g = first.lastIndexOf ("-g");
    if (first.indexOf ("-g") > 0 && g > 0)
        c.commit = first.substring (g + 1).upToFirstOccurrenceOf ("-", false, false);
    return c;
}

juce::String VersionBadge::prettyBuildStamp (juce::int64 n)
{
    const auto digits = juce::String (n);
    // Only numbers of exactly 14 digits can be split into date and time; others are returned as
    // plain digits.
    if (n < 10000000000000LL || n >= 100000000000000LL)
        return digits;
    const int year = (int) (n / 10000000000LL), month = (int) (n / 100000000LL % 100), day = (int) (n / 1000000 % 100);
    const int hour = (int) (n / 10000 % 100), minute = (int) (n / 100 % 100), second = (int) (n % 100);
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int lengths[] = { 31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month is checked before it indexes lengths, so a month of 0 or 13 never reads outside
    // the array. An impossible date also comes back as digits.
    if (month < 1 || month > 12 || day < 1 || day > lengths[month - 1] || hour > 23 || minute > 59 || second > 59)
        return digits;

    // juce::Time counts months from 0, and the final false makes it read the fields as UTC.
    const juce::Time utc (year, month - 1, day, hour, minute, second, 0, false);
    // The getters return local time. Reading those fields back as UTC moves the instant by the
    // zone's offset: 13:30 UTC shown locally as 15:30 gives 7200 seconds. Daylight saving at the
    // build time is thereby included.
    const juce::Time localAsUtc (utc.getYear(), utc.getMonth(), utc.getDayOfMonth(), utc.getHours(), utc.getMinutes(), utc.getSeconds(), 0, false);
    const auto offset = (localAsUtc.toMilliseconds() - utc.toMilliseconds()) / 1000; // seconds, local minus UTC
    juce::String zone = "UTC";
    if (std::abs (offset) >= 60)
    {
        // The sign is written separately, so the division works on a positive number: 19800
        // seconds are 330 minutes and give "+5:30", while 7200 give "+2".
        const auto minutes = std::abs (offset) / 60;
        zone << (offset < 0 ? "-" : "+") << juce::String (minutes / 60);
        if (minutes % 60 != 0)
            zone << ":" << two ((int) (minutes % 60));
    }
    // Despite its name, utc prints local fields here, which is why the zone is added.
    return juce::String (utc.getYear()) + "-" + two (utc.getMonth() + 1) + "-" + two (utc.getDayOfMonth()) + " " + two (utc.getHours()) + ":"
           + two (utc.getMinutes()) + " (" + zone + ")";
}

double VersionBadge::textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement run;
    run.addLineOfText (font, text, 0.0f, 0.0f);
    return run.getBoundingBox (0, -1, true).getWidth();
}
} // namespace tarnwick::appkit
