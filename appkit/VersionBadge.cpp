/*
 * Draws the two-line version label and opens the about panel, either in a call-out box or on a
 * dimmed overlay that covers another component. The badge owns the overlay, and the overlay owns
 * its panel and follows the size of what it covers. Clicks beside the panel, Escape and the
 * panel's own onClose end in the same function, which deletes the overlay from a later message.
 */
#include "appkit/AboutPanel.h"

#include "appkit/FontShim.h"
#include "appkit/PerfBadge.h"
#include "appkit/Translations.h"

namespace tarnwick::appkit
{
VersionBadge::Config::Config()
    : makerSite ("https://" SOLVANE_SITE_HOST),
      updateNote ("Asks GitHub for the latest release. Nothing is sent to us."),
      updateDetail (i18n::kGitHubDetail),
      donationUrl ("https://" SOLVANE_SITE_HOST "/feed-the-pello")
{
}

VersionBadge::VersionBadge (UpdateChecker& c, Config cfg, juce::String f)
    : checker (c),
      config (std::move (cfg)),
      format (std::move (f))
{
    // A name set by the caller wins over the card's. The replacement character is given as UTF-8
    // bytes and needs CharPointer_UTF8, since juce::String takes a plain char pointer as ASCII.
    if (config.productName.isEmpty() && config.card.has_value())
        config.productName = juce::String (std::string (config.card->name)).replace ("'", juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x99")));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Comes after the product name is settled, and reads the members because the constructor's
    // parameters have been moved from.
    setTooltip (i18n::fill (i18n::tr ("{product} {version} ({format}). Click for updates"),
                            { { "product", config.productName }, { "version", displayVersionTag (checker.config.version) }, { "format", format } }));
}

VersionBadge::~VersionBadge() { overlay.reset(); }

void VersionBadge::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the mouse outside the badge cancels the click.
    if (getLocalBounds().contains (e.getPosition()))
        showPopup();
}

void VersionBadge::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The tag gets the upper 56 percent and the format the rest: a height of 50 splits into 28 and
    // 22.
    auto top = bounds.withHeight (bounds.getHeight() * 0.56f);
    const auto bottom = bounds.withTop (top.getBottom());
    const bool known = checker.updateAvailable();
    const auto tag = displayVersionTag (checker.config.version);
    const auto tagFont = fontshim::sansSerif (14.0f, true);
    g.setFont (tagFont);
    g.setColour (known ? config.linkColour : juce::Colour (0xff8a8a92u));
    g.drawText (tag, top, juce::Justification::centredLeft, false);
    if (known)
    {
        g.setColour (config.highlight);
        // The dot starts 4 pixels after the tag, so the width must be measured in the font the tag
        // was drawn with.
        const float x = top.getX() + (float) textWidth (tagFont, tag) + 4.0f;
        g.fillEllipse (x, top.getCentreY() - 3.0f, 6.0f, 6.0f);
    }
    g.setFont (fontshim::sansSerif (10.0f, true));
    g.setColour (config.accent.withAlpha (0.9f));
    g.drawText (format, bottom, juce::Justification::centredLeft, false);
}

void VersionBadge::showPopup()
{
    auto& box = launchCallOut (*this, std::make_unique<Panel> (*this, config, format, face));
    box.setLookAndFeel (&getLookAndFeel());
}

void VersionBadge::showAbout (juce::Component* parent)
{
    if (parent == nullptr)
        parent = getTopLevelComponent();
    // A badge without a parent is its own top-level component. An overlay inside it would be
    // confined to the label, so the call-out is used instead.
    if (parent == nullptr || parent == this)
    {
        showPopup();
        return;
    }
    auto panel = std::make_unique<Panel> (*this, config, format, face);
    // Kept because the unique_ptr is moved into the overlay, while the panel still has to be set
    // up below.
    auto* shown = panel.get();
    overlay.reset();
    overlay = std::make_unique<AboutOverlay> (std::move (panel), parent);

    juce::WeakReference<juce::Component> self (this);
    // onClose runs inside a handler of the overlay or its panel, so deleting the overlay at once
    // would destroy the object, and this function, in mid-call. The weak reference covers a badge
    // that is deleted before the message arrives: get() is then null and nothing happens.
    const auto close = [self]
    {
        juce::MessageManager::callAsync ([self]
                                         {
            if (auto* b = dynamic_cast<VersionBadge*> (self.get()))
                b->overlay.reset(); });
    };
    shown->onClose = close;
    overlay->onClose = close;
    shown->framed = true;
    shown->closeButton.setVisible (true);
    // The overlay is a child of parent and would otherwise inherit its look-and-feel from there,
    // not from the badge.
    overlay->setLookAndFeel (&getLookAndFeel());
    parent->addAndMakeVisible (*overlay);
    overlay->toFront (true);
    // Focus can only be taken once the overlay is on screen, and without it Escape would not reach
    // keyPressed.
    overlay->grabKeyboardFocus();
}

//==============================================================================
VersionBadge::AboutOverlay::AboutOverlay (std::unique_ptr<Panel> p, juce::Component* c)
    : panel (std::move (p)),
      covered (c)
{
    // The panel must exist before setBounds, which calls resized, where the panel is centred.
    addAndMakeVisible (*panel);
    setWantsKeyboardFocus (true);
    if (covered != nullptr)
    {
        // The overlay becomes a child of the covered component, so it needs that component's local
        // bounds, which start at 0, 0.
        setBounds (covered->getLocalBounds());
        covered->addComponentListener (this);
    }
}

VersionBadge::AboutOverlay::~AboutOverlay()
{
    if (covered != nullptr)
        covered->removeComponentListener (this);
    setLookAndFeel (nullptr);
}

void VersionBadge::AboutOverlay::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (covered != nullptr)
        setBounds (covered->getLocalBounds());
}

void VersionBadge::AboutOverlay::resized()
{
    panel->setCentrePosition (getLocalBounds().getCentre());
}

// Centres the panel again when it changes its own size. The move triggers this callback once more,
// but the panel is then in place and the recursion ends.
void VersionBadge::AboutOverlay::childBoundsChanged (juce::Component*) { resized(); }

void VersionBadge::AboutOverlay::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black.withAlpha (0.22f)); }

void VersionBadge::AboutOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClose)
        onClose();
}

bool VersionBadge::AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (onClose)
        onClose();
    return true;
}
} // namespace tarnwick::appkit
