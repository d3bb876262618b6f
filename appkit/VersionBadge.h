#pragma once
// The version badge owns the about panel: exactly which build runs (a copyable build table),
// the running format and platform, the product page, the update check on request with its
// result, and a donation link. The editor keeps the badge hidden and opens the panel over the
// face with showAbout; shown, the badge is a two-line label that opens it in a call-out box.
#include "appkit/Brand.h"
#include "update/ProductCard.h"
#include "update/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::appkit
{
class VersionBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Art = std::function<void (juce::Graphics&, float cx, float cy, float size)>;

    struct Config
    {
        struct Dependency
        {
            juce::String name, stamp, repository, commit, state;
        };

        Config();

        juce::String productName;
        juce::String byLine { "by Pellomar" };
        juce::String pageLink;
        juce::String makerSite;
        juce::String commit;
        juce::int64 buildTime = 0; // UTC, YYYYMMDDhhmmss
        bool dirty = false;
        juce::String platform, arch;
        juce::String systemExtra, infoLine;
        std::vector<Dependency> dependencies;
        juce::String coreLabel { "core " }, coreStamp, coreRepository;
        Art aboutArt;
        Art makerArt;
        std::optional<ProductCard> card;
        juce::Colour brandColour { chrome::kMakerInk }, nameColour { juce::Colours::white };
        std::optional<juce::Colour> nameHover;
        juce::Colour accent { 0xff7c4dffu }, linkColour { 0xff9778ffu }, highlight { 0xffff8822u }, textInk { 0xffd8d8d8u },
            panelFill { 0xff111119u };
        juce::String updateNote;
        juce::String updateDetail;
        juce::String extraNote;
        juce::String donationPrompt { "Like the app?" }, donationLabel { "Feed the Pello" }, donationUrl;
    };

    class Panel;
    class AboutOverlay;

    VersionBadge (UpdateChecker& checker, Config config, juce::String format);
    ~VersionBadge() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void showPopup();
    // Opens the panel framed over parent (the top-level component when null), replacing any
    // panel the badge shows; Escape, the close button or a click beside it closes it.
    void showAbout (juce::Component* parent = nullptr);

    static juce::String displayVersionTag (juce::String v);
    static juce::String releaseTagForCurrentVersion (juce::String v);
    static juce::String prettyBuildStamp (juce::int64 n);
    static double textWidth (const juce::Font& font, const juce::String& text);

    UpdateChecker& checker;
    Config config;
    juce::String format;
    juce::Typeface::Ptr face;
    std::unique_ptr<AboutOverlay> overlay;
};

class VersionBadge::AboutOverlay : public juce::Component, private juce::ComponentListener
{
public:
    AboutOverlay (std::unique_ptr<Panel> panel, juce::Component* covered);
    ~AboutOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

    std::unique_ptr<Panel> panel;
    juce::Component* covered;
    std::function<void()> onClose;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override;
};
} // namespace tarnwick::appkit
