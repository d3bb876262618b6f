/*
 * Checks the about panel, its overlay and the version badge headlessly, with update answers
 * supplied by the test instead of the network. Rig ties together a settings file, an
 * UpdateChecker, a badge and a panel. The tests then call the panel's handlers directly or run a
 * check and pump the message loop until it ends. The checker and its settings are shared by the
 * panels of one Rig, which is how a later panel can show what an earlier one found or stored.
 * Building another panel replaces the badge behind the previous one.
 */
#include "appkit/AboutPanel.h"
#include "appkit/Translations.h"
#include "support/FakeUpdateRequest.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "update/Card.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;

namespace
{
// A checker in site mode on the product's card, answering from `answer` (empty: unreachable).
struct Rig
{
    // The lambdas capture this, so the Rig has to stay where it was built. The request hook copies
    // `answer` when a request is made, not when the Rig is built, so a test can set or change it
    // between checks.
    explicit Rig (const char* version = "v0.1.4")
    {
        auto c = updateConfigFor (kCard, version);
        c.settings = [this]
        { return &file; };
        c.requestHook = [this] (const juce::URL&, const juce::String&, int)
        {
            auto r = std::make_unique<FakeRequest>();
            r->body = answer;
            return r;
        };
        checker = std::make_unique<UpdateChecker> (c);
    }

    // What the editor configures.
    static VersionBadge::Config productConfig()
    {
        VersionBadge::Config c;
        c.card = kCard;
        c.pageLink = juce::String (std::string (kCard.page)) + "?utm_source=solvane&utm_medium=plugin";
        c.commit = "db55981";
        c.buildTime = 20261206122838;
        c.platform = "Linux";
        c.arch = "x86_64";
        c.dependencies = { { "tarnwick-space-core", "dd3495b", {}, {}, {} }, { "JUCE", "v7.0.5", {}, {}, {} } };
        return c;
    }

    // The panel gets badge->config rather than c, because the badge fills in productName from the
    // card, which productConfig() leaves unset. Links the panel launches are recorded in `opened`
    // instead of reaching a browser. Each call destroys the former badge, so a panel made earlier
    // outlives the badge it was built on.
    std::unique_ptr<VersionBadge::Panel> panel (VersionBadge::Config c = productConfig())
    {
        badge = std::make_unique<VersionBadge> (*checker, c, "Standalone");
        auto p = std::make_unique<VersionBadge::Panel> (*badge, badge->config, "Standalone", nullptr);
        p->launch = [this] (const juce::URL& u)
        {
            opened.add (u.toString (true));
            return true;
        };
        p->resized();
        return p;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // badge goes before the checker it refers to, and the checker before the settings file that
    // its config points to.
    juce::TemporaryFile temp { ".settings" };
    juce::PropertiesFile file { temp.getFile(), juce::PropertiesFile::Options() };
    std::string answer;
    std::unique_ptr<UpdateChecker> checker;
    std::unique_ptr<VersionBadge> badge;
    juce::StringArray opened;
};

// Returns nothing and asserts nothing, so a check that has not finished within the limit shows up
// in the expectations that follow the call.
void waitFor (const std::function<bool()>& done) { pumpUntil (done, 4000); }

const std::string kNewer = R"({"schema":1,"latest":"0.2.0","outdated":true})";
const std::string kSame = R"({"schema":1,"latest":"0.1.4","outdated":false})";
} // namespace

TEST (AboutPanel, BuildTableSizeAndCopyText)
{
    Rig rig;
    auto panel = rig.panel();
    EXPECT_EQ (panel->getWidth(), 560);
    EXPECT_EQ (panel->getHeight(), 400);
    ASSERT_EQ (panel->rows.size(), 3);
    const auto& product = panel->rows[0]->cells;
    EXPECT_EQ (product.tag, "v0.1.4");
    // The product's own commit gains a "g" in front and has its own column, while a dependency's
    // hash or version goes into the tag column unchanged.
    EXPECT_EQ (product.commit, "gdb55981");
    EXPECT_EQ (product.state, "");
    EXPECT_EQ (product.build, VersionBadge::prettyBuildStamp (20261206122838));
    EXPECT_EQ (panel->rows[1]->cells.tag, "dd3495b");
    EXPECT_EQ (panel->rows[2]->cells.tag, "v7.0.5");
    for (auto* row : panel->rows)
        EXPECT_FALSE (row->tagIsLink || row->commitIsLink); // site mode: no GitHub links
    EXPECT_TRUE (panel->plainRelease);
    EXPECT_EQ (panel->rows[0]->name.getText(), "Solvane");

    // Columns are padded to the widest entry plus two spaces. "tarnwick-space-core" has 19
    // characters, so tags start at column 21, and the 7 of "dd3495b" put the commit 9 further on.
    // The last line is the page link without the query that productConfig() adds.
    const auto lines = juce::StringArray::fromLines (panel->copyText);
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], "Solvane              v0.1.4   gdb55981  " + product.build);
    EXPECT_EQ (lines[1], "tarnwick-space-core  dd3495b");
    EXPECT_EQ (lines[2], "JUCE                 v7.0.5");
    EXPECT_EQ (lines[3], ""); // the empty info line
    EXPECT_EQ (lines[4], juce::String (juce::CharPointer_UTF8 ("Standalone \xc2\xb7 Linux x86_64")));
    EXPECT_EQ (lines[5], "https://" + juce::String (std::string (kSiteHost)) + "/tarnwick/solvane");

    // Layout at the panel's size: header, table of three rows, the update row.
    EXPECT_EQ (panel->table, juce::Rectangle<int> (8, 92, 544, 64));
    // The update row spans x 14 to 546, which leaves 14 on both sides of the 560 wide panel: the
    // button ends at 234 and the switch starts 14 later, at 248.
    EXPECT_EQ (panel->checkButton.getBounds(), juce::Rectangle<int> (14, 206, 220, 26));
    EXPECT_EQ (panel->autoCheck.getBounds(), juce::Rectangle<int> (248, 206, 298, 26));
    EXPECT_EQ (panel->hoverLine, juce::Rectangle<int> (14, 376, 532, 18));
    EXPECT_EQ (panel->donationRow, juce::Rectangle<int> (14, 298, 532, 72));
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (526, 8, 26, 26));
    EXPECT_TRUE (panel->getLocalBounds().contains (panel->brandMark->getBounds()));

    auto plain = Rig::productConfig();
    plain.donationUrl = {};
    plain.pageLink = {};
    // Without a donation link the 72 high donation row is dropped, so the height is 400 - 72 =
    // 328. Without a page link the copied text ends at the platform line.
    auto small = rig.panel (plain);
    EXPECT_EQ (small->getHeight(), 328);
    EXPECT_TRUE (small->copyText.endsWith (juce::String (juce::CharPointer_UTF8 ("Linux x86_64"))));
}

TEST (AboutPanel, NotesNameTheSiteAndTheDonationLinkItsProduct)
{
    Rig rig;
    auto panel = rig.panel();
    const auto host = juce::String (std::string (kSiteHost));
    EXPECT_EQ (panel->note.getText(), "Asks " + host + " for the latest release.");
    EXPECT_TRUE (panel->note.getTooltip().startsWith ("The request goes to " + host + ", the maker's site"));
    EXPECT_EQ (panel->releasePage, juce::String (std::string (kCard.page)));
    // The platform's value is left open here. The format is the "Standalone" given to the panel,
    // in lower case.
    EXPECT_TRUE (panel->donationUrl.toString (true).contains ("from=solvane&platform="));
    EXPECT_TRUE (panel->donationUrl.toString (true).endsWith ("&format=standalone"));

    auto own = Rig::productConfig();
    own.updateNote = "Checks quietly.";
    EXPECT_EQ (rig.panel (own)->note.getText(), "Checks quietly.");
}

TEST (AboutPanel, ResultsShownInTurn)
{
    Rig rig;
    auto panel = rig.panel();
    // Builds the result of a check that reached the site and found a newer release. The version
    // comes without a "v", which the panel puts in front when it shows it.
    const auto newer = [] (const char* latest, const char* url)
    {
        UpdateChecker::Result r;
        r.found = r.newer = r.reached = true;
        r.latest = latest;
        r.url = url;
        return r;
    };
    const auto page = "https://" + juce::String (std::string (kSiteHost)) + "/get/0.2.0";

    panel->onResult (newer ("0.2.0", page.toRawUTF8()));
    EXPECT_TRUE (panel->download.isVisible());
    EXPECT_FALSE (panel->status.isVisible());
    EXPECT_EQ (panel->download.getButtonText(), "Update available: v0.2.0, download");
    EXPECT_EQ (panel->download.getURL().toString (true), page);

    panel->onResult ({}); // a failed check keeps the offer
    EXPECT_TRUE (panel->download.isVisible());
    EXPECT_EQ (panel->download.getButtonText(), "Update available: v0.2.0, download");

    // Reached and found but not newer. This withdraws the offer, so the failed check after it has
    // nothing to keep and its message is shown instead.
    UpdateChecker::Result same;
    same.found = same.reached = true;
    same.latest = "0.1.4";
    panel->onResult (same);
    EXPECT_FALSE (panel->download.isVisible());
    EXPECT_EQ (panel->status.getText(), "Up to date");

    panel->onResult ({});
    EXPECT_EQ (panel->status.getText(), "Could not check (offline?)");

    // An address off the checked host is never offered; the product page stands in for it.
    for (const char* elsewhere : { "https://evil.example/get", "http://pellomar.com/get", "javascript:alert(1)", "https://" SOLVANE_SITE_HOST ".evil.example/" })
    {
        // The last address begins with the site's host name but goes on after it, so comparing
        // prefixes would wrongly accept it. Calling open() directly checks the launch step apart
        // from the URL shown on the button: nothing may reach `opened`.
        panel->onResult (newer ("0.2.0", elsewhere));
        EXPECT_EQ (panel->download.getURL().toString (true), panel->releasePage) << elsewhere;
        panel->download.open (juce::URL (elsewhere));
    }
    EXPECT_TRUE (rig.opened.isEmpty());

    // A version with a suffix is not a plain release, so the button names the latest release
    // without calling it an update. The empty address falls back to the release page.
    Rig pre ("v0.1.4-rc1");
    auto prePanel = pre.panel();
    EXPECT_FALSE (prePanel->plainRelease);
    prePanel->onResult (newer ("0.2.0", ""));
    EXPECT_EQ (prePanel->download.getButtonText(), "Latest release: v0.2.0, download");
    EXPECT_EQ (prePanel->download.getURL().toString (true), prePanel->releasePage);
}

TEST (AboutPanel, CheckOnRequest)
{
    Rig rig;
    rig.answer = kNewer;
    auto panel = rig.panel();
    panel->runCheck();
    // The button stays disabled from runCheck() until the result has been handled, so its being
    // enabled again is the sign the test waits for.
    EXPECT_FALSE (panel->checkButton.isEnabled());
    EXPECT_EQ (panel->status.getText(), "Checking for updates");
    waitFor ([&]
             { return panel->checkButton.isEnabled(); });
    EXPECT_TRUE (panel->download.isVisible());
    EXPECT_EQ (rig.file.getValue ("updateLastSeenLatest"), "0.2.0");
    EXPECT_TRUE (rig.checker->updateAvailable());

    // A new panel offers the remembered release at once.
    auto next = rig.panel();
    EXPECT_TRUE (next->download.isVisible());
    EXPECT_EQ (next->download.getButtonText(), "Update available: v0.2.0, download");

    rig.answer = kSame;
    next->runCheck();
    waitFor ([&]
             { return next->checkButton.isEnabled(); });
    EXPECT_EQ (next->status.getText(), "Up to date");
    EXPECT_FALSE (rig.checker->updateAvailable());

    // A panel closed while its check runs drops the result.
    auto gone = rig.panel();
    // The panel is destroyed before the loop runs, so the answer arrives with no panel to take it.
    // There is no expectation here: the test passes if pumping does not crash.
    gone->runCheck();
    gone.reset();
    pump (100);

    // The switch stores itself, through the badge while it exists.
    next->autoCheck.setToggleState (false, juce::dontSendNotification);
    next->autoCheck.onClick(); // its badge was replaced: nothing happens
    EXPECT_TRUE (rig.file.getBoolValue ("updateAutoCheck", true));
    auto last = rig.panel();
    last->autoCheck.setToggleState (false, juce::dontSendNotification);
    last->autoCheck.onClick();
    EXPECT_FALSE (rig.file.getBoolValue ("updateAutoCheck", true));
    // A fresh panel takes its switch from the stored setting, not from the panel that changed it.
    EXPECT_FALSE (rig.panel()->autoCheck.getToggleState());
}

TEST (AboutPanel, TableClickCopies)
{
    Rig rig;
    auto panel = rig.panel();
    const auto press = [&] (juce::Point<float> at)
    { panel->mouseDown (mouseAt (*panel, at)); };
    // This point is above the table, whose top edge is at y 92, so nothing is copied.
    press ({ 300.0f, 20.0f });
    EXPECT_FALSE (panel->copied);
    press (panel->table.getCentre().toFloat());
    EXPECT_TRUE (panel->copied);
    EXPECT_EQ (panel->copiedTicks, 27);
    // A machine without a usable clipboard gives back an empty text, so empty is accepted as well
    // as the copied text.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard().isEmpty() || juce::SystemClipboard::getTextFromClipboard() == panel->copyText, true);
}

TEST (AboutPanel, OverlayOverTheParent)
{
    Rig rig;
    juce::Component face;
    face.setSize (1360, 765);
    // The parent does not own a child added this way; the Rig keeps the badge alive for as long as
    // it is used here.
    auto& badge = *(rig.badge = std::make_unique<VersionBadge> (*rig.checker, Rig::productConfig(), "Standalone"));
    face.addChildComponent (badge);
    badge.showAbout (&face);
    ASSERT_NE (badge.overlay, nullptr);
    EXPECT_EQ (badge.overlay->getBounds(), face.getLocalBounds());
    EXPECT_TRUE (badge.overlay->panel->framed);
    EXPECT_TRUE (badge.overlay->panel->closeButton.isVisible());
    // Centred in the parent: (1360 - 560) / 2 = 400 across and (765 - 400) / 2 = 182.5 down, cut
    // to 182.
    EXPECT_EQ (badge.overlay->panel->getBounds(), juce::Rectangle<int> (400, 182, 560, 400));

    face.setSize (1000, 600);
    EXPECT_EQ (badge.overlay->panel->getBounds().getCentre(), juce::Point<int> (500, 300));

    EXPECT_FALSE (badge.overlay->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (badge.overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NE (badge.overlay, nullptr); // closed later, never from inside its own handler
    pump (50);
    EXPECT_EQ (badge.overlay, nullptr);

    badge.showAbout (&face);
    badge.showAbout (&face); // a second one replaces the first
    // The two children are the badge and one overlay; a leftover first overlay would make it
    // three.
    EXPECT_EQ (face.getNumChildComponents(), 2);
    // triggerClick() posts the click as a message, so the loop has to run before the overlay can
    // close.
    badge.overlay->panel->closeButton.triggerClick();
    pump (50);
    EXPECT_EQ (badge.overlay, nullptr);
}

TEST (VersionBadge, TooltipTranslatesAndNames)
{
    Rig rig;
    auto card = Rig::productConfig();
    VersionBadge badge (*rig.checker, card, "VST3");
    EXPECT_EQ (badge.config.productName, "Solvane");
    EXPECT_EQ (badge.getTooltip(), "Solvane v0.1.4 (VST3). Click for updates");

    // The chosen language is global state. A failed EXPECT does not leave the test, so the reset
    // below is reached even if the German text differs, and later tests do not inherit it.
    i18n::detail::chosen() = "de";
    VersionBadge german (*rig.checker, card, "VST3");
    EXPECT_EQ (german.getTooltip(), juce::String (juce::CharPointer_UTF8 ("Solvane v0.1.4 (VST3). Klicken f\xc3\xbcr Updates")));
    i18n::detail::chosen() = {};

    auto apostrophe = card;
    // The straight apostrophe of the card's name is shown as the typographic one, U+2019.
    static const ProductCard kOdd { "Pellomar", "Rock'n", "x", "https://example.org", "x", "Rock'n", "", {} };
    apostrophe.card = kOdd;
    EXPECT_EQ (VersionBadge (*rig.checker, apostrophe, "VST3").config.productName, juce::String (juce::CharPointer_UTF8 ("Rock\xe2\x80\x99n")));
}
} // namespace solvane::tests
