#pragma once
// The per-stage DSP-load panel that opens from the DSP-load badge: a scrolling graph of the
// last twelve seconds' tenth-second maxima of the total load, a row per stage and one for the
// total (mean and worst), the overrun count, RESET (worst figures, overruns, graph) and COPY
// (a plain-text report on the clipboard).
#include "appkit/Brand.h"
#include "processor/LoadMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarnwick::appkit
{
class LoadPanel : public juce::Component, private juce::Timer
{
public:
    struct Config
    {
        juce::String product { "Product" };
        std::vector<juce::String> stages;
        juce::String title { "DSP LOAD" };
        juce::String columns { "MEAN / WORST" };
        juce::String totalLabel { "TOTAL" };
        juce::Colour text { 0xffdedde8u }, textDim { 0x99ffffffu }, textFaint { 0x5cffffffu }, well { 0xff08080du },
            panelHi { 0xff191926u }, line { brand::violet.withAlpha (0.12f) }, lineHi { brand::violet.withAlpha (0.24f) },
            violet { brand::violet }, lilac { brand::lilac }, orange { brand::orange };
    };

    // Where the parts go for the panel's current size.
    struct Layout
    {
        juce::Rectangle<int> header, graph;
        std::vector<juce::Rectangle<int>> rows; // the stages, then the total
        juce::Rectangle<int> overruns, reset, copy;
    };

    static constexpr int kReportLine = 160; // bytes per formatted report line

    LoadPanel (LoadMeter& meter, Config config);

    Layout layout() const;
    juce::String report() const;
    void clearMeter();
    bool showsCopied() const { return copiedTicks > 0; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void button (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label) const;

    LoadMeter& meter;
    Config config;
    int copiedTicks = 0;

private:
    void timerCallback() override;
    juce::String rowName (int row) const;
};
} // namespace tarnwick::appkit
