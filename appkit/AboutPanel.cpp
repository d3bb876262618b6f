/*
 * Builds, lays out and paints the about panel, and turns clicks in it into copied text, opened
 * pages or update checks. The constructor resolves the configuration and the checker's settings
 * into table rows, column widths, copy text and links, then sets the size, which drives resized().
 * From there a 24 Hz timer animates the donation row and ends the "copied" notice. A check runs
 * from runCheck() through the checker to onResult(), which shows either the status label or the
 * download link in one shared place. The badge is held weakly, so the checker is looked up again
 * at each use.
 */
#include "appkit/AboutPanel.h"

#include "appkit/BrandDrawings.h"
#include "appkit/BrandFonts.h"
#include "appkit/BrandMark.h"
#include "appkit/FontShim.h"
#include "appkit/Translations.h"
#include "appkit/WordmarkScript.h"
#include "update/SiteAnswer.h"
#include "update/VersionRules.h"

namespace tarnwick::appkit
{
namespace
{
const juce::Colour kGrey { 0xff9a9aa4u }, kDim { 0xff6f6f79u }, kNoteInk { 0xff60606au };
// The text has two jobs: it is the key handed to i18n::tr, and sourceNote() compares the
// configured note with it to tell whether the note was customised. Rewording it affects both.
// {site} in the next two strings is filled in with the checker's host.
constexpr const char* kGitHubNote = "Asks GitHub for the latest release. Nothing is sent to us.";
constexpr const char* kSiteNote = "Asks {site} for the latest release.";
constexpr const char* kSiteDetail = "The request goes to {site}, the maker's site, which sees your IP address and this product's name and version. Nothing else is sent, and the versions are compared here on your machine.";
// Must agree with the cases in cellOf() and with the cell array in resized(), since both are
// indexed by the same column number.
constexpr int kColumns = 5;

juce::Font mono() { return juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain); }
juce::Font plain (float h) { return fontshim::defaultFont (h); }

void setUpLabel (juce::Label& l, const juce::String& text, juce::Font font, juce::Colour colour)
{
    l.setText (text, juce::dontSendNotification);
    l.setFont (font);
    l.setJustificationType (juce::Justification::centredLeft);
    l.setColour (juce::Label::textColourId, colour);
    // Column widths come from measured text, so a label's default border would eat into the cell
    // and push its text off the column start.
    l.setBorderSize ({});
    // Clicks fall through to the panel. mouseDown() relies on this: it reacts to events whose
    // component is the panel itself, so a label that took the mouse would leave dead spots in the
    // copyable table.
    l.setInterceptsMouseClicks (false, false);
}

void setUpLink (VersionBadge::Panel::Link& link, const juce::String& text, const juce::URL& url, juce::Font font, juce::Colour colour)
{
    link.setButtonText (text);
    link.setURL (url);
    // The false keeps the given font size instead of fitting it to the component height, so the
    // widths measured with the same font stay valid.
    link.setFont (font, false, juce::Justification::centredLeft);
    link.setColour (juce::HyperlinkButton::textColourId, colour);
}

// The name comes in separately because Row::cells holds just the four stamp parts. It returns a
// reference into the row or to the caller's string, so neither may go away while the result is in
// use.
const juce::String& cellOf (const VersionBadge::Panel::Row& r, int column, const juce::String& name)
{
    switch (column)
    {
        case 0: return name;
        case 1: return r.cells.tag;
        case 2: return r.cells.state;
        case 3: return r.cells.commit;
        default: return r.cells.build;
    }
}

// The path must bring its own leading slash, as nothing is put between host and path.
juce::String gitHub (const juce::String& path) { return "https://" + juce::String (update::kGitHubHost) + path; }
} // namespace

// The product name is painted by the panel, and paintTitle() picks its ink from isMouseOver().
// Entering and leaving must therefore repaint the parent, as this component draws nothing itself.
void VersionBadge::Panel::TitleHit::mouseEnter (const juce::MouseEvent&)
{
    if (auto* p = getParentComponent())
        p->repaint();
}

void VersionBadge::Panel::TitleHit::mouseExit (const juce::MouseEvent&)
{
    if (auto* p = getParentComponent())
        p->repaint();
}

void VersionBadge::Panel::TitleHit::mouseUp (const juce::MouseEvent& e)
{
    // The release has to land inside the bounds, so pressing and then dragging away cancels the
    // click, as with a normal button.
    if (getLocalBounds().contains (e.getPosition()) && url.isWellFormed() && open)
        open (url);
}

// The order of the steps matters. Rows come first, the columns are measured from them, and the
// copy text uses the longest cell lengths. showUpdate() already calls resized() before the size is
// set, so columnX and columnW have to be filled by then.
VersionBadge::Panel::Panel (VersionBadge& b, Config c, juce::String f, juce::Typeface::Ptr tf)
    : badge (&b),
      config (std::move (c)),
      format (std::move (f)),
      face (std::move (tf))
{
    // Held in a member and read at click time, so replacing it later also changes where links
    // built here are sent.
    launch = [] (const juce::URL& u)
    { return u.launchInDefaultBrowser(); };
    const auto& cc = b.checker.config;
    const bool site = cc.siteProduct.isNotEmpty();
    const bool repoOk = update::isRepository (cc.repository);
    // Serves as the fallback address for a download. In site mode it is the product page, or the
    // site base if there is none. On GitHub a tag prefix selects the release list, because
    // GitHub's "latest" shortcut takes no account of prefixes.
    releasePage = site ? (cc.productPage.isNotEmpty() ? cc.productPage : cc.siteBase)
                       : gitHub ("/" + cc.repository + (cc.tagPrefix.isNotEmpty() ? "/releases" : "/releases/latest"));

    // The build table: the product, an optional core row, then the dependencies.
    struct Spec
    {
        juce::String name, stamp, repository, commit, state;
        bool product;
    };
    // In site mode, or with a malformed repository name, the product gets an empty repository.
    // That makes "linked" false below, and its tag and commit appear as plain text.
    std::vector<Spec> specs { { config.productName, cc.version, site || ! repoOk ? juce::String() : cc.repository, {}, {}, true } };
    if (config.coreStamp.isNotEmpty())
        specs.push_back ({ config.coreLabel.trimEnd(), config.coreStamp, config.coreRepository, {}, {}, false });
    for (const auto& d : config.dependencies)
        specs.push_back ({ d.name, d.stamp, d.repository, d.commit, d.state, false });

    // Goes through open() instead of calling launch directly, so these links get its check for a
    // well-formed https address.
    const auto opener = [this] (const juce::URL& u)
    { open (u); };
    juce::StringArray names;
    for (const auto& s : specs)
    {
        auto* row = rows.add (new Row());
        // The stamp gives the starting values. An explicit commit or state from the configuration
        // then replaces the part parsed from it.
        auto cells = splitStamp (s.stamp);
        if (s.commit.isNotEmpty())
            cells.commit = s.commit;
        if (s.state.isNotEmpty())
            cells.state = s.state;
        if (s.product)
        {
            cells.tag = releaseTagForCurrentVersion (cc.version);
            // Remembered for showUpdate(), which words its offer differently when the running
            // build's tag is not simply the displayed version tag.
            plainRelease = cells.tag == displayVersionTag (cc.version);
            if (config.dirty)
                cells.state = "dirty";
            // The leading "g" is for display and is stripped again for the commit link: "1a2b3c4"
            // is shown as "g1a2b3c4" but links to /commit/1a2b3c4. Hex digits contain no "g", so
            // the trimming cannot eat into the hash.
            if (config.commit.isNotEmpty())
                cells.commit = "g" + config.commit;
            cells.build = prettyBuildStamp (config.buildTime);
        }
        row->cells = cells;
        names.add (s.name);
        const bool linked = s.repository.isNotEmpty() && update::isRepository (s.repository);
        setUpLabel (row->name, s.name, mono(), s.product ? config.textInk : kGrey);
        // An empty cell stays a label even in a linked row, as its address would end in a bare
        // slash.
        row->tagIsLink = linked && cells.tag.isNotEmpty();
        row->commitIsLink = linked && cells.commit.isNotEmpty();
        setUpLabel (row->tag, cells.tag, mono(), kGrey);
        setUpLink (row->tagLink, cells.tag, juce::URL (gitHub ("/" + s.repository + "/releases/tag/" + cells.tag)), mono(), config.linkColour);
        setUpLabel (row->state, cells.state, mono(), kDim);
        setUpLabel (row->commit, cells.commit, mono(), kDim);
        setUpLink (row->commitLink, cells.commit, juce::URL (gitHub ("/" + s.repository + "/commit/" + cells.commit.trimCharactersAtStart ("g"))), mono(), kDim.brighter (0.35f));
        setUpLabel (row->build, cells.build, mono(), kDim);
        row->tagLink.open = row->commitLink.open = opener;
        for (auto* l : { &row->name, &row->state, &row->build })
            addAndMakeVisible (*l);
        // Tag and commit each exist as a label and as a link with the same text. Both are added
        // hidden and exactly one is then shown; resized() uses the same two flags to decide which
        // one to place.
        addChildComponent (row->tag);
        addChildComponent (row->tagLink);
        addChildComponent (row->commit);
        addChildComponent (row->commitLink);
        row->tag.setVisible (! row->tagIsLink);
        row->tagLink.setVisible (row->tagIsLink);
        row->commit.setVisible (! row->commitIsLink);
        row->commitLink.setVisible (row->commitIsLink);
    }

    // Columns: each as wide as its widest text; empty columns take no room.
    int x = 0;
    std::vector<int> longest (kColumns, 0);
    for (int k = 0; k < kColumns; ++k)
    {
        double w = 0;
        for (int i = 0; i < rows.size(); ++i)
        {
            // names was filled in step with rows, so one index serves both.
            const auto& text = cellOf (*rows[i], k, names[i]);
            w = juce::jmax (w, textWidth (mono(), text));
            longest[(std::size_t) k] = juce::jmax (longest[(std::size_t) k], text.length());
        }
        const int width = (int) std::ceil (w);
        columnX.push_back (x);
        // A cell gets 10 pixels of slack and the next column starts 14 after that. Text widths of
        // 100 and 50 give starts 0 and 124, cell widths 110 and 60, and x ends at 198.
        columnW.push_back (width >= 1 ? width + 10 : 0);
        if (width >= 1)
            x += width + 24;
    }
    // Takes off the gap after the last column, so 198 becomes 184, which is 124 + 60. With no text
    // at all x is 0, and the clamp prevents a negative width.
    tableWidth = juce::jmax (0, x - 14);

    // What a click on the table copies.
    juce::StringArray lines;
    for (int i = 0; i < rows.size(); ++i)
    {
        juce::String line;
        // Name and tag are padded even when blank, while state and commit drop out if no row has
        // them. The pad is the longest text plus two spaces, which lines the copied rows up in a
        // monospaced font.
        for (int k = 0; k < 4; ++k)
            if (! (k >= 2 && longest[(std::size_t) k] == 0))
                line << cellOf (*rows[i], k, names[i]).paddedRight (' ', longest[(std::size_t) k] + 2);
        line << rows[i]->cells.build;
        lines.add (line.trimEnd());
    }
    // The separator is not ASCII, so it is wrapped as UTF-8; juce::String expects plain char text
    // to be ASCII.
    const auto dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    setUpLabel (infoLine, config.infoLine, mono(), kGrey);
    auto system = format + dot + config.platform + " " + config.arch;
    if (config.systemExtra.isNotEmpty())
        system << dot << config.systemExtra;
    setUpLabel (systemLine, system, mono(), kGrey);
    addAndMakeVisible (infoLine);
    addAndMakeVisible (systemLine);
    lines.add (config.infoLine);
    lines.add (system);
    if (config.pageLink.isNotEmpty())
    {
        // The query and a trailing slash are cut for display and copying, so a link ending in
        // "/app/?v=1" reads "/app". The full address is still what opens.
        auto text = config.pageLink.upToFirstOccurrenceOf ("?", false, false);
        if (text.endsWithChar ('/'))
            text = text.dropLastCharacters (1);
        setUpLink (pageLink, text, juce::URL (config.pageLink), mono(), config.linkColour);
        pageLink.open = opener;
        addAndMakeVisible (pageLink);
        lines.add (text);
    }
    copyText = lines.joinIntoString ("\n");

    // The title: the card's brand mark, or the by-line and the product name painted here.
    if (config.card.has_value())
    {
        // Capturing the panel is fine here because the panel owns the mark, so the drawing
        // callback does not outlive it.
        brandMark = std::make_unique<chrome::BrandMark> (*config.card, [this] (juce::Graphics& g, juce::Rectangle<float> r, bool)
                                                         {
            if (config.aboutArt)
                config.aboutArt (g, r.getCentreX(), r.getCentreY(), r.getWidth());
            else
                brand::drawOrbit (g, r.getCentreX(), r.getCentreY(), r.getWidth(), false); });
        brandMark->openPage = opener;
        brandMark->brandColour = config.brandColour;
        brandMark->nameColour = config.nameColour;
        brandMark->brandHover = config.brandColour;
        brandMark->nameHover = config.nameHover.value_or (brand::orange);
        brandMark->artless = 0;
        addAndMakeVisible (*brandMark);
    }
    else
    {
        setUpLink (titleLink, config.byLine, juce::URL (config.makerSite.isNotEmpty() ? config.makerSite : config.pageLink), brand::wordmarkFontFor (config.byLine, wordmarkFontAt (19.0f)), config.linkColour);
        titleLink.open = opener;
        titleHit.url = juce::URL (config.pageLink);
        titleHit.open = opener;
        addAndMakeVisible (titleLink);
        addAndMakeVisible (titleHit);
    }

    // The update controls.
    checkButton.setButtonText (i18n::tr ("Check for updates"));
    checkButton.onClick = [this]
    { runCheck(); };
    addAndMakeVisible (checkButton);
    autoCheck.setButtonText (i18n::tr ("Automatically, once a day"));
    // Both the settings function and the file it returns may be null; the box then stays unticked.
    // A missing key counts as on. No notification is sent, so loading the value does not write it
    // back through onClick.
    if (auto* file = b.checker.config.settings ? b.checker.config.settings() : nullptr)
        autoCheck.setToggleState (file->getBoolValue (b.checker.config.keyAutoCheck, true), juce::dontSendNotification);
    autoCheck.setColour (juce::ToggleButton::textColourId, kGrey);
    autoCheck.setColour (juce::ToggleButton::tickColourId, config.linkColour);
    autoCheck.setColour (juce::ToggleButton::tickDisabledColourId, kGrey.withAlpha (0.5f));
    autoCheck.onClick = [this]
    {
        if (auto* owner = dynamic_cast<VersionBadge*> (badge.get()))
            owner->checker.setAutoCheckEnabled (autoCheck.getToggleState());
    };
    addAndMakeVisible (autoCheck);
    setUpLabel (status, {}, plain (13.0f), kGrey);
    addAndMakeVisible (status);
    setUpLink (download, i18n::tr ("Download"), {}, plain (13.0f).withStyle (juce::Font::underlined), config.highlight);
    // Uses the stricter mayOpen() instead of the common opener, because this address can come from
    // an update answer. It is tested again at click time, so nothing opens once the badge has
    // gone.
    download.open = [this] (const juce::URL& u)
    {
        if (mayOpen (u))
            launch (u);
    };
    addChildComponent (download);

    // The donation row.
    showDonation = config.donationUrl.isNotEmpty();
    if (showDonation)
    {
        if (config.donationPrompt.isNotEmpty())
        {
            // The stock English prompt is translated; any other configured text is shown as given.
            setUpLabel (donationPrompt, config.donationPrompt == "Like the app?" ? i18n::tr ("Like the app?") : config.donationPrompt, plain (18.0f), kGrey);
            addAndMakeVisible (donationPrompt);
        }
        const auto who = config.card.has_value() ? juce::String (std::string (config.card->updateName)) : config.productName;
        // Kept in a member because the text link, the paw's hit area and the hover line all use
        // the same address.
        donationUrl = brand::feedThePelloLink (who, config.donationUrl, format);
        setUpLink (donationLink, config.donationLabel, donationUrl, plain (18.0f).boldened(), config.highlight);
        donationLink.open = opener;
        addAndMakeVisible (donationLink);
        donationHit.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        donationHit.onClick = [this]
        { open (donationUrl); };
        addAndMakeVisible (donationHit);
    }

    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setTooltip (i18n::tr ("Close"));
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    // Added hidden, so whoever shows the panel decides whether it can be closed from inside.
    // paint() draws the cross just while this button is visible.
    addChildComponent (closeButton);

    if (config.extraNote.isNotEmpty())
    {
        setUpLabel (extraNote, config.extraNote, plain (13.0f), kDim);
        extraNote.setJustificationType (juce::Justification::topLeft);
        // Stops the label from squeezing its glyphs to fit, which would no longer match the
        // wrapping that noteHeight() measured.
        extraNote.setMinimumHorizontalScale (1.0f);
        addAndMakeVisible (extraNote);
    }

    setUpLabel (note, sourceNote (config.updateNote, kGitHubNote, kSiteNote, b.checker), plain (13.0f), kNoteInk);
    const auto detail = sourceNote (config.updateDetail, i18n::kGitHubDetail, kSiteDetail, b.checker);
    note.setTooltip (detail);
    autoCheck.setTooltip (detail);
    addAndMakeVisible (note);

    // An update found before the panel was opened is offered at once, with the version last stored
    // in the settings and the general release page as its address.
    if (b.checker.updateAvailable())
    {
        auto* file = b.checker.config.settings ? b.checker.config.settings() : nullptr;
        showUpdate (file != nullptr ? file->getValue (b.checker.config.keyLastSeen) : juce::String(), juce::URL (releasePage));
    }

    const int w = juce::jmax (tableWidth, 512);
    // Adds up the fixed heights used in resized(): 18 per table row, the extra note, and 72 for
    // the donation row if shown. Three rows with donation and no note give 346 + 54 = 400. Change
    // these numbers together with resized(). The 48 leaves 24 pixels on each side of the table
    // text.
    setSize (w + 48, 346 + 18 * rows.size() + noteHeight() - (showDonation ? 0 : 72));

    // Comes after the links are set up, because setURL gives a HyperlinkButton a tooltip that
    // listenForHover() has to clear.
    for (auto* link : { &titleLink, &download, &donationLink, &pageLink })
        listenForHover (*link);
    for (auto* row : rows)
    {
        listenForHover (row->tagLink);
        listenForHover (row->commitLink);
    }
    if (brandMark != nullptr)
        listenForHover (*brandMark);
    else
        listenForHover (titleHit);
    if (showDonation)
        listenForHover (donationHit);
    startTimerHz (24);
}

VersionBadge::Panel::~Panel()
{
    // Both the timer and the listener registrations point back at this object, so they are undone
    // before its members are destroyed. Removing a listener from a child that never had one does
    // nothing.
    stopTimer();
    for (auto* c : getChildren())
        c->removeMouseListener (this);
}

// Swaps the tooltip for the hover line, so the address does not appear twice.
void VersionBadge::Panel::listenForHover (juce::Component& c)
{
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
        tip->setTooltip ({});
    c.addMouseListener (this, false);
}

// Measures the note at the same width it gets in resized(): the panel is w + 48 wide and its
// margins take 28, leaving w + 20. One spare text line guards against wrapping differences, and
// the final 18 is the gap above the note, which resized() subtracts again.
int VersionBadge::Panel::noteHeight() const
{
    if (config.extraNote.isEmpty())
        return 0;
    juce::AttributedString s (config.extraNote);
    s.setFont (plain (13.0f));
    juce::TextLayout layout;
    layout.createLayout (s, (float) (juce::jmax (tableWidth, 512) + 20));
    return (int) std::ceil (layout.getHeight() + plain (13.0f).getHeight()) + 18;
}

// Null once the badge has been deleted, so callers have to test the result. The weak reference is
// to a plain Component, hence the cast.
UpdateChecker* VersionBadge::Panel::checker() const
{
    auto* owner = dynamic_cast<VersionBadge*> (badge.get());
    return owner != nullptr ? &owner->checker : nullptr;
}

juce::String VersionBadge::Panel::sourceNote (const juce::String& configured, const juce::String& github, const juce::String& site, const UpdateChecker& checker)
{
    // Text that differs from the built-in GitHub wording was set by the product and wins in both
    // modes, untranslated. Otherwise the mode picks the default, and the site text gets the host
    // filled in.
    if (configured != github)
        return configured;
    if (checker.config.siteProduct.isNotEmpty())
        return i18n::fill (i18n::tr (site.toRawUTF8()), { { "site", checker.sourceHost() } });
    return i18n::tr (github.toRawUTF8());
}

juce::Font VersionBadge::Panel::wordmarkFontAt (float height) const
{
    return face != nullptr ? fontshim::fromTypeface (face, height) : brand::wordmarkFont (height);
}

bool VersionBadge::Panel::mayOpen (const juce::URL& url) const
{
    auto* c = checker();
    if (c == nullptr || ! url.isWellFormed())
        return false;
    // The allowed host follows the mode, so an address from an answer cannot lead to a different
    // host than the one that was asked.
    const auto host = c->config.siteProduct.isNotEmpty() ? c->sourceHost() : juce::String (update::kGitHubHost);
    return update::isPageOn (url.toString (true).toStdString(), host.toStdString());
}

void VersionBadge::Panel::open (const juce::URL& url)
{
    // Anything but a well-formed https address is dropped silently.
    if (launch && url.isWellFormed() && url.getScheme() == "https")
        launch (url);
}

juce::String VersionBadge::Panel::urlUnder (juce::Component* c) const
{
    // Matches every Link in the panel, including those in the table rows. Passing true keeps the
    // query in the text, so the hover line shows the address in full.
    if (auto* link = dynamic_cast<juce::HyperlinkButton*> (c))
        return link->getURL().toString (true);
    if (c == &titleHit)
        return titleHit.url.toString (true);
    if (brandMark != nullptr && c == brandMark.get())
        return brandMark->pageText;
    if (c == &donationHit)
        return donationUrl.toString (true);
    return {};
}

void VersionBadge::Panel::mouseEnter (const juce::MouseEvent& e)
{
    // The panel receives its own enter events through this same override, and they carry no
    // address.
    if (e.eventComponent == this)
        return;
    const auto text = urlUnder (e.eventComponent);
    // Recorded even when the text is unchanged, as when two links share an address; mouseExit()
    // needs to know which component was entered last.
    hoverOwner = e.eventComponent;
    if (text != hoverText)
    {
        hoverText = text;
        repaint (hoverLine);
    }
}

void VersionBadge::Panel::mouseExit (const juce::MouseEvent& e)
{
    // When the mouse moves straight from one link to another, an exit that arrives after the next
    // enter must not wipe the new address.
    if (e.eventComponent != hoverOwner || e.eventComponent == this)
        return;
    hoverOwner = nullptr;
    hoverText.clear();
    repaint (hoverLine);
}

void VersionBadge::Panel::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on watched links also arrive here as listener events. Checking the event component
    // keeps following a link from copying the table, and makes the position relative to the panel.
    if (e.eventComponent != this || ! table.contains (e.getPosition()))
        return;
    const auto copy = [this]
    {
        juce::SystemClipboard::copyTextToClipboard (copyText);
        copied = true;
        // Counted down by the 24 Hz timer, so the notice lasts 27 / 24, a little over one second.
        copiedTicks = 27;
        repaint();
    };
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, i18n::tr ("Copy build stamp"));
        // The menu answers later, when the panel may already be closed, so the callback holds a
        // pointer that turns null. Dismissing the menu gives 0 and copies nothing.
        juce::Component::SafePointer<Panel> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self] (int chosen)
                            {
            if (chosen == 1 && self != nullptr)
            {
                juce::SystemClipboard::copyTextToClipboard (self->copyText);
                self->copied = true;
                self->copiedTicks = 27;
                self->repaint();
            } });
        return;
    }
    copy();
}

void VersionBadge::Panel::runCheck()
{
    // Stays disabled until onResult(), so a second check cannot be started from here while one is
    // running.
    checkButton.setEnabled (false);
    auto* c = checker();
    if (c == nullptr)
        return;
    setUpLabel (status, i18n::tr ("Checking for updates"), plain (13.0f), kGrey);
    // The link and the status label occupy the same rectangle, so one is hidden whenever the other
    // is shown.
    download.setVisible (false);
    status.setVisible (true);
    resized();
    juce::Component::SafePointer<Panel> self (this);
    // The answer may arrive after the panel has closed, in which case it is ignored.
    c->checkNow ([self] (UpdateChecker::Result r)
                 {
        if (self != nullptr)
            self->onResult (r); });
}

// Four outcomes: a newer version is offered; an answer with nothing newer clears the earlier offer
// and reports up to date; a failed check brings back the earlier offer if there was one; otherwise
// the failure is reported.
void VersionBadge::Panel::onResult (const UpdateChecker::Result& r)
{
    checkButton.setEnabled (true);
    if (auto* b = badge.get())
        b->repaint();
    if (r.found && r.newer)
    {
        showUpdate (r.latest, juce::URL (r.url.isNotEmpty() ? r.url : releasePage));
        return;
    }
    if (r.found)
    {
        shownVersion.clear();
        setUpLabel (status, i18n::tr ("Up to date"), plain (13.0f), juce::Colour (0xff7be29au));
    }
    else if (shownVersion.isNotEmpty())
    {
        showUpdate (shownVersion, shownUrl);
        return;
    }
    else
        setUpLabel (status, i18n::tr ("Could not check (offline?)"), plain (13.0f), juce::Colour (0xffb0b0b8u));
    download.setVisible (false);
    status.setVisible (true);
    resized();
}

void VersionBadge::Panel::showUpdate (const juce::String& version, const juce::URL& url)
{
    status.setVisible (false);
    // Only the version's own characters are shown, and an address from an answer is offered
    // only when it is an https page on the host the check asks.
    const auto shown = update::isTriple (version.toStdString()) ? version : juce::String();
    // A build whose tag is not the plain version tag is told the latest release, without calling
    // it an update.
    const auto text = plainRelease ? i18n::tr ("Update available: v{version}, download") : i18n::tr ("Latest release: v{version}, download");
    download.setButtonText (i18n::fill (text, { { "version", shown } }));
    // Kept so that a later failed check can show this offer again instead of an error.
    shownVersion = shown;
    shownUrl = mayOpen (url) ? url : juce::URL (releasePage);
    download.setURL (shownUrl);
    // setURL has just put the address back as a tooltip; the hover line shows it instead.
    download.setTooltip ({});
    download.setVisible (true);
    // The link is as wide as its text, which has just changed.
    resized();
}

void VersionBadge::Panel::timerCallback()
{
    if (copiedTicks > 0 && --copiedTicks == 0)
    {
        copied = false;
        repaint();
    }
    // A full cycle takes about 45 ticks, a little under two seconds. Wrapping at two pi keeps the
    // float small, so its steps stay precise in a panel left open.
    pulse += 0.14f;
    if (pulse >= juce::MathConstants<float>::twoPi)
        pulse -= juce::MathConstants<float>::twoPi;
    if (showDonation && donationLink.isVisible())
    {
        // Maps the sine to 0..1, which moves the brightness between 0.86 and 1.
        const float p = 0.5f + 0.5f * std::sin (pulse);
        donationLink.setColour (juce::HyperlinkButton::textColourId, config.highlight.withMultipliedBrightness (0.86f + 0.14f * p));
        repaint (donationRow);
    }
}

void VersionBadge::Panel::layoutTitle()
{
    if (brandMark != nullptr)
    {
        const int room = header.getWidth() - 26;
        int height = 24, width = 0;
        // Tries sizes from large to small and stops at the first that fits; if none does, the
        // smallest valid one stays. At 77 a 300-pixel lockup needs 300 + 2 + 2 * (66 + 18) = 470,
        // which fits the 506 available in a 560-pixel panel.
        for (int n = 77; n >= 25; --n)
        {
            const auto place = brandMark->layout (n);
            if (! place.valid)
                continue;
            const float wider = juce::jmax (place.lockup.brandWidth, place.lockup.nameWidth);
            const int w = (int) std::ceil (wider + 2.0f + 2.0f * (float) (juce::jmax (n - 11, 0) + 18));
            height = n;
            width = w;
            if (w <= room)
                break;
        }
        const int inset = juce::roundToInt (brandMark->inset.value_or (47.0f));
        // Centred, but pulled left where needed to stay clear of the close button. The outer jmax
        // comes last, so a mark too wide for both limits starts at the header's left edge.
        const int x = juce::jmax (header.getX(), juce::jmin (header.getRight() - width - 26, header.getCentreX() - width / 2));
        // The component reaches further left than x by the inset, so the measured width still
        // begins at x.
        brandMark->setBounds (x - inset, header.getCentreY() - height / 2, width + inset, height);
        return;
    }
    artSquare = { header.getX(), header.getCentreY() - 33, 66, 66 };
    makerSquare = { header.getRight() - 66, header.getCentreY() - 33, 66, 66 };
    const int textX = artSquare.getRight() + 12;
    const float room = (float) (header.getCentreX() - textX);
    const float widest = (float) juce::jmax (textWidth (wordmarkFontAt (36.0f), config.productName), textWidth (wordmarkFontAt (19.0f), config.byLine) * 36.0 / 19.0);
    // Shrinks from 36 in proportion to the room but not below 15.84. With 188 pixels of room and a
    // widest text of 376 the size is 18, and the by-line is set at 18 * 19 / 36 = 9.5.
    titleSize = juce::jlimit (15.84f, 44.64f, widest > 0.0f ? 36.0f * juce::jmin (1.0f, room / widest) : 36.0f);
    titleLink.setFont (brand::wordmarkFontFor (config.byLine, wordmarkFontAt (titleSize * 19.0f / 36.0f)), false, juce::Justification::centredLeft);
    titleLink.setBounds (textX, header.getCentreY() + (int) (titleSize * 0.35f), (int) room, (int) (titleSize * 0.7f));
    titleHit.setBounds (header.getX(), header.getY(), header.getWidth() / 2, header.getHeight());
}

// Also called directly when the status or download text changes. The upper part is stacked
// downwards from the header, while the note and donation row are stacked upwards from the hover
// line; the height set in the constructor keeps the two apart.
void VersionBadge::Panel::resized()
{
    const int W = getWidth(), H = getHeight();
    closeButton.setBounds (W - 8 - 26, 8, 26, 26);
    const int left = 14, width = W - 28;
    hoverLine = { left, H - 24, width, 18 };
    header = { left, 12, width, 72 };
    layoutTitle();

    table = { 8, 92, W - 16, 10 + 18 * rows.size() };
    for (int i = 0; i < rows.size(); ++i)
    {
        auto& r = *rows[i];
        const int y = table.getY() + 5 + 18 * i;
        // The order must match cellOf(), because columnX and columnW were measured in that order.
        juce::Component* cells[] = { &r.name, r.tagIsLink ? (juce::Component*) &r.tagLink : &r.tag, &r.state,
                                     r.commitIsLink ? (juce::Component*) &r.commitLink : &r.commit, &r.build };
        for (int k = 0; k < kColumns; ++k)
            cells[k]->setBounds (left + 10 + columnX[(std::size_t) k], y, columnW[(std::size_t) k], 18);
    }

    int y = table.getBottom() + 6;
    infoLine.setBounds (left, y, width, 18);
    // Right-aligned on the same line as the info text, so its width has to follow its own text.
    const int pageW = (int) std::ceil (textWidth (mono(), pageLink.getButtonText())) + 10;
    pageLink.setBounds (left + width - pageW, y, pageW, 18);
    y += 18;
    systemLine.setBounds (left, y, width, 18);
    y += 18 + 8;
    const int buttonW = juce::jmin (width, 220);
    checkButton.setBounds (left, y, buttonW, 26);
    autoCheck.setBounds (left + buttonW + 14, y, juce::jmax (0, width - buttonW - 14), 26);
    y += 26 + 2;
    note.setBounds (left, y, width, 18);
    y += 18 + 2;
    status.setBounds (left, y, width, 20);
    download.setBounds (left, y, juce::jmin (width, (int) std::ceil (textWidth (plain (13.0f), download.getButtonText())) + 10), 20);

    // From here the layout runs upwards: the extra note takes its height first and the donation
    // row sits above it.
    int bottom = hoverLine.getY() - 6;
    if (config.extraNote.isNotEmpty())
    {
        const int h = noteHeight();
        extraNote.setBounds (left, bottom - h + 18, width, h - 18);
        bottom -= h;
    }
    if (showDonation)
    {
        donationRow = { left, bottom - 72, width, 72 };
        // Slices are cut from the left in order: prompt, paw, gap, link. The jmin calls keep each
        // cut within what is left in a narrow panel.
        auto row = donationRow;
        const int promptW = config.donationPrompt.isNotEmpty() ? (int) std::ceil (textWidth (plain (18.0f), donationPrompt.getText())) + 16 : 0;
        donationPrompt.setBounds (row.removeFromLeft (promptW));
        donationHitArea = row.removeFromLeft (juce::jmin (row.getWidth(), 102));
        donationHit.setBounds (donationHitArea);
        pawSquare = juce::Rectangle<int> (34, 34).withCentre (donationHitArea.getCentre());
        row.removeFromLeft (juce::jmin (row.getWidth(), 16));
        donationLink.setBounds (row.withWidth (juce::jmin (row.getWidth(), (int) std::ceil (textWidth (plain (18.0f).boldened(), config.donationLabel)) + 10)));
    }
}

void VersionBadge::Panel::paintTitle (juce::Graphics& g)
{
    const auto art = artSquare.toFloat();
    if (config.aboutArt)
        config.aboutArt (g, art.getCentreX(), art.getCentreY(), art.getWidth());
    else
        brand::drawOrbit (g, art.getCentreX(), art.getCentreY(), art.getWidth(), false);

    g.setFont (brand::wordmarkFontFor (config.productName, wordmarkFontAt (titleSize)));
    g.setColour (titleHit.isMouseOver() ? config.textInk.brighter (0.35f) : config.textInk);
    // The rectangle gives up 0.7 of the title size at the bottom, the same height layoutTitle()
    // gives the by-line, so the centred name moves up to make room.
    g.drawText (config.productName, juce::Rectangle<int> (artSquare.getRight() + 12, header.getY(), header.getWidth() / 2, header.getHeight() - (int) (titleSize * 0.7f)),
                juce::Justification::centredLeft, false);

    const auto maker = makerSquare.toFloat();
    if (config.makerArt)
        config.makerArt (g, maker.getCentreX(), maker.getCentreY(), maker.getWidth());
    else if (auto* mark = brand::pelloMarkIn (juce::Colours::white))
        mark->drawWithin (g, maker.withSizeKeepingCentre (maker.getWidth() * 0.94f, maker.getHeight() * 0.94f), juce::RectanglePlacement::centred, 1.0f);
}

void VersionBadge::Panel::paint (juce::Graphics& g)
{
    if (framed)
    {
        const auto r = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (config.panelFill);
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (config.accent.withAlpha (0.35f));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
    }
    if (brandMark == nullptr)
        paintTitle (g);

    if (closeButton.isVisible())
    {
        // The button paints nothing itself, so its cross is drawn here. Taking 30% off each side
        // of the 26-pixel button leaves a cross about 10 pixels wide.
        const auto c = closeButton.getBounds().toFloat().reduced (closeButton.getWidth() * 0.3f);
        g.setColour (config.textInk.withAlpha (closeButton.isOver() ? 1.0f : 0.55f));
        g.drawLine ({ c.getTopLeft(), c.getBottomRight() }, 1.6f);
        g.drawLine ({ c.getBottomLeft(), c.getTopRight() }, 1.6f);
    }

    const auto box = table.toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (config.accent.withAlpha (0.16f));
    // Starts at 1 because lines go between rows. The 5-pixel offset and 18-pixel pitch repeat
    // those used for the cells in resized().
    for (int i = 1; i < rows.size(); ++i)
        g.fillRect (box.getX() + 6.0f, box.getY() + 5.0f + 18.0f * (float) i, box.getWidth() - 12.0f, 1.0f);
    g.setColour (config.accent.withAlpha (0.28f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    if (showDonation)
    {
        float p = 0.5f + 0.5f * std::sin (pulse);
        // Hovering lifts the glow at once, capped at 1 so the alpha and brightness sums below stay
        // in range.
        if (donationHit.isOver())
            p = juce::jmin (1.0f, p + 0.45f);
        const auto paw = pawSquare.toFloat();
        g.setColour (config.highlight.withAlpha (0.06f + 0.1f * p));
        // The outer halo is 34 + 2 * 18.7 = 71.4 pixels across, just inside the 72-pixel donation
        // row. A larger one would spill outside the area that timerCallback() repaints.
        g.fillEllipse (paw.expanded (paw.getWidth() * 0.55f));
        g.setColour (config.highlight.withAlpha (0.1f + 0.14f * p));
        g.fillEllipse (paw.expanded (paw.getWidth() * 0.22f));
        brand::drawPaw (g, paw.getCentreX(), paw.getCentreY(), paw.getWidth(), config.highlight.withMultipliedBrightness (0.86f + 0.14f * p));
    }

    if (copied)
    {
        g.setColour (config.highlight);
        g.setFont (plain (13.0f));
        g.drawText (i18n::tr ("copied"), table.reduced (10, 4), juce::Justification::bottomRight, false);
    }
    if (hoverText.isNotEmpty())
    {
        g.setColour (config.textInk.withAlpha (0.62f));
        g.setFont (mono());
        // The last argument allows an ellipsis, so an address longer than the line is visibly cut.
        g.drawText (hoverText, hoverLine, juce::Justification::centredLeft, true);
    }
}
} // namespace tarnwick::appkit
