#pragma once
// The about panel itself: the brand title, the build table (product, engine library, JUCE)
// that a click copies, format and platform, the product page, "Check for updates" with its
// result line and download link, where the check goes, the donation link, a close button and
// a hover line that shows the address under the mouse.
#include "appkit/HeaderMark.h"
#include "appkit/VersionBadge.h"

namespace tarnwick::appkit
{
class VersionBadge::Panel : public juce::Component, private juce::Timer
{
public:
    struct Cells
    {
        juce::String tag, state, commit, build;
    };

    // A link that opens its address through the panel's launch function.
    struct Link : juce::HyperlinkButton
    {
        std::function<void (const juce::URL&)> open;
        void clicked() override
        {
            if (open)
                open (getURL());
        }
    };

    // A button that paints nothing; the panel paints what it stands for.
    struct BareButton : juce::Button
    {
        BareButton()
            : juce::Button ({})
        {
        }
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    struct TitleHit : juce::Component, juce::SettableTooltipClient
    {
        juce::URL url;
        std::function<void (const juce::URL&)> open;
        TitleHit() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent& e) override;
    };

    struct Row
    {
        juce::Label name, tag, state, commit, build;
        Link tagLink, commitLink;
        bool tagIsLink = false, commitIsLink = false;
        Cells cells;
    };

    static Cells splitStamp (juce::String stamp);

    Panel (VersionBadge& badge, Config config, juce::String format, juce::Typeface::Ptr face);
    ~Panel() override;

    void runCheck();
    void onResult (const UpdateChecker::Result& result);
    void showUpdate (const juce::String& version, const juce::URL& url);

    static juce::String sourceNote (const juce::String& configured, const juce::String& github, const juce::String& site, const UpdateChecker& checker);
    juce::String urlUnder (juce::Component* c) const;
    juce::Font wordmarkFontAt (float height) const;

    // Whether an address from an answer may be opened: a well-formed https page on the host the
    // check asks (or GitHub's site in GitHub mode).
    bool mayOpen (const juce::URL& url) const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::WeakReference<juce::Component> badge;
    Config config;
    juce::String format;
    juce::String releasePage;
    juce::String shownVersion;
    juce::URL shownUrl;
    juce::Typeface::Ptr face;
    juce::String copyText;
    bool copied = false;
    int copiedTicks = 0;

    // Layout rectangles.
    juce::Rectangle<int> header, table, hoverLine, donationRow, pawSquare, donationHitArea;
    juce::Rectangle<int> artSquare, makerSquare;
    int tableWidth = 0;
    std::vector<int> columnX, columnW;
    float titleSize = 36.0f;

    juce::OwnedArray<Row> rows;
    TitleHit titleHit;
    std::unique_ptr<chrome::BrandMark> brandMark;
    juce::Label status, note, infoLine, systemLine, donationPrompt, extraNote;
    Link titleLink, download, donationLink, pageLink;
    BareButton donationHit, closeButton;
    std::function<void()> onClose;
    bool framed = false;
    bool plainRelease = true;
    juce::URL donationUrl;
    juce::String hoverText;
    juce::Component* hoverOwner = nullptr;
    juce::ToggleButton autoCheck;
    juce::TextButton checkButton;
    bool showDonation = false;
    float pulse = 0.0f;
    std::function<bool (const juce::URL&)> launch;

private:
    void timerCallback() override;
    void paintTitle (juce::Graphics& g);
    void open (const juce::URL& url);
    void listenForHover (juce::Component& c);
    void layoutTitle();
    int noteHeight() const;
    UpdateChecker* checker() const;
};
} // namespace tarnwick::appkit
