#pragma once
// A processor and its face for tests; the test program's own home folder holds the settings
// file with the stored zoom.
#include "Fixtures.h"

#include "editor/SolvaneEditor.h"

#include <memory>

namespace solvane
{
// The editor's parts, as the tests look at them.
struct EditorProbe
{
    SolvaneEditor& e;
    ui::ProStrip& strip() { return e.proStrip; }
    ui::ProSwitch& proSwitch() { return e.proSwitch; }
    ui::LatchButton& freeze() { return e.freeze; }
    ui::PowerButton& power() { return e.power; }
    ui::GearButton& gear() { return e.gear; }
    tarnwick::appkit::VersionStamp& stamp() { return e.stamp; }
    tarnwick::appkit::PerfBadge& perf() { return e.perf; }
    tarnwick::appkit::VersionBadge& badge() { return e.badge; }
    tarnwick::appkit::chrome::ProductHeader& header() { return e.header; }
    ui::InputButton& inputLabel() { return e.inputButton; }
    juce::Component* loadRunInput() { return e.loadRun.input; }
    void run (ui::startvars::OpenWord word) { e.runWord (word); }
    juce::TextButton& loopButton() { return e.loopButton; }
    juce::TextButton& playButton() { return e.playButton; }
    ui::Knob& knob (const char* id)
    {
        for (auto* k : e.knobs())
            if (k->parameter() != nullptr && k->parameter()->getParameterID() == id)
                return *k;
        throw std::runtime_error (id);
    }
    // A component's bounds in the canvas's design pixels.
    juce::Rectangle<int> onCanvas (juce::Component& c) { return e.canvas.getLocalArea (c.getParentComponent(), c.getBounds()); }
};

namespace tests
{
struct EditorFixture : ::testing::Test
{
    EditorFixture();

    static juce::File settingsFile();
    // Writes the settings keys the next editor reads.
    void store (const juce::StringPairArray& keys);
    std::unique_ptr<SolvaneEditor> open();
    double storedZoom();

    std::unique_ptr<SolvaneProcessor> processor = std::make_unique<SolvaneProcessor>();
};
} // namespace tests
} // namespace solvane
