#pragma once
// The version label in the header's trailing slots: a short tracked text such as v0.1.4,
// lengthened with the running plug-in format when there is room, with an orange dot in front
// while the update checker remembers a newer release (polled twice a second).
#include "update/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::appkit
{
class VersionStamp : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    VersionStamp (UpdateChecker& checker, juce::String format);
    ~VersionStamp() override;

    void setFace (juce::Typeface::Ptr newFace, float newTracking)
    {
        face = std::move (newFace);
        tracking = newTracking;
        if (auto* p = getParentComponent())
            p->resized();
        repaint();
    }
    void setColours (juce::Colour text, juce::Colour hover, juce::Colour dot)
    {
        textColour = text;
        hoverColour = hover;
        dotColour = dot;
        repaint();
    }

    juce::Font font() const;
    float textWidth (const juce::String& text) const;

    // "v" + the version's core (or 0.0.0) + "+" unless it is a plain X.Y.Z.
    static juce::String shortTextFor (const juce::String& version);
    static juce::String tooltipFor (bool updateKnown);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::Typeface::Ptr face;
    float tracking = 0.0f;
    UpdateChecker& checker;
    juce::String shortText, longText;
    bool updateShown = false;
    juce::Colour textColour { 0x6bffffffu }, hoverColour { 0xffd8d8d8u }, dotColour { 0xffff8a3du };

private:
    void timerCallback() override;
};
} // namespace tarnwick::appkit
