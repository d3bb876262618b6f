#pragma once
// The DSP-load badge: the processor's latency in samples and its total load in percent,
// coloured by how busy the audio thread is. Its owner writes the figures and repaints it; a
// click runs the owner's action, or without one opens the badge's own small panel.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::appkit
{
// Opens content in a call-out box pointing at target: inside target's top-level component
// when it has one, else on the desktop at target's screen bounds.
juce::CallOutBox& launchCallOut (juce::Component& target, std::unique_ptr<juce::Component> content);

class PerfBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct StageRow
    {
        juce::String label;
        juce::Colour colour;
    };

    struct Config
    {
        std::vector<StageRow> stages;
        juce::String title;
        juce::String tooltip;
        juce::Colour colour;
    };

    class Panel;

    explicit PerfBadge (Config config);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void showPopup();
    juce::Font font() const;
    juce::String text() const; // "64 smp  12.5%"
    juce::Colour ink() const;  // idle, warm or hot by the load

    std::function<void()> onClick;
    juce::Typeface::Ptr face;
    float tracking = 0.0f;
    juce::Colour idleColour { 0xff70707au }, warmColour { 0xffe0b020u }, hotColour { 0xffe06060u };
    Config config;
    int latencySamples = 0;
    float latencyMs = 0.0f;
    float load = 0.0f;
    std::vector<float> stageLoads;
};

class PerfBadge::Panel : public juce::Component, private juce::Timer
{
public:
    explicit Panel (PerfBadge& badge);
    void paint (juce::Graphics& g) override;
    void drawBar (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& label, float percent, juce::Colour fill, bool bold) const;

    juce::WeakReference<juce::Component> badge;
    Config config;

private:
    void timerCallback() override { repaint(); }
};
} // namespace tarnwick::appkit
