#pragma once
// The header's brand mark: the maker's mark in a square, then the brand's name above the
// product's name as a two-line lockup; hovering lights it, a click opens the product's page.
#include "appkit/BrandBlister.h"
#include "appkit/Lockup.h"
#include "update/ProductCard.h"

#include <functional>

namespace tarnwick::appkit::chrome
{
class BrandMark : public BlisterMark
{
public:
    using Art = std::function<void (juce::Graphics&, juce::Rectangle<float>, bool)>;

    BrandMark (const ProductCard& card, Art art);
    ~BrandMark() override;

    // Where the parts go at a height; nothing is drawn when it is not valid.
    struct Placement
    {
        bool valid = false;
        Lockup lockup;
        juce::Rectangle<float> mark; // the mark's square
        float textX = 0, textY = 0;  // the lockup block's origin
        juce::Rectangle<float> art;  // the art's square (art layout only)
    };
    Placement layout (int height) const;

    int preferredContentWidth (int height) const override;

    // The wordmark font at a height.
    static juce::Font wordmark (float height);
    // Draws text in the wordmark font with its ink's left edge at x and its baseline at y.
    static void drawLine (juce::Graphics& g, const juce::String& text, float height, float x, float baseline);
    // The ink of a line of text in the wordmark font at height 100.
    static InkExtent inkOf (const juce::String& text);

    juce::Colour brandColour { juce::Colours::white };
    juce::Colour nameColour { juce::Colours::white };
    std::function<void (const juce::URL&)> openPage;
    juce::String brandText, nameText; // the card's, with typographic apostrophes
    juce::String pageText;
    Art art;
    InkExtent brandInk, nameInk;
    juce::Colour markTint { juce::Colours::white };
    int artless = 0;
    std::optional<juce::Colour> brandHover, nameHover;
    float ascender = 0, descender = 0; // the font's ink extent, fraction of its height
    float nameScaleMax = 1.6f;
    bool hover = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
};
} // namespace tarnwick::appkit::chrome
