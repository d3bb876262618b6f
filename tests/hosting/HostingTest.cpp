// The built plug-ins as a host sees them: loaded through JUCE's VST3 and LV2 hosting, with
// their parameters, audio and state.
#include "support/MessageLoop.h"
#include "support/TestHome.h" // the plug-ins' settings file stays out of the real home folder

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace solvane::tests
{
namespace
{
// JUCE installs its X error handlers only when it runs as an application; without them the
// first X error (a bare Xvfb has no window manager's atoms) ends the program. Nothing calls
// this factory: it only marks the program as one.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
[[maybe_unused]] const bool kMarkedAsApplication = (juce::JUCEApplicationBase::createInstance = &noApplication, true);

struct Format
{
    const char* name;
    int parameters; // as the host lists them
    bool ownTexts;  // whether the host shows the plug-in's own value texts
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    std::function<juce::String (juce::AudioPluginFormat&)> identifier;
};

std::vector<Format> formats()
{
    return {
        { "VST3", 16, true, []
          { return std::make_unique<juce::VST3PluginFormat>(); },
          [] (juce::AudioPluginFormat&)
          { return juce::String (SOLVANE_VST3_BUNDLE); } },
        // JUCE's LV2 host adds a bypass control of its own for the plug-in's enable port, and
        // shows values as numbers in their own units (choices and switches by name).
        { "LV2", 17, false, []
          { return std::make_unique<juce::LV2PluginFormat>(); },
          [] (juce::AudioPluginFormat& f)
          {
              // LV2 plug-ins are found by URI once their folder has been searched.
              f.searchPathsForPlugins (juce::FileSearchPath (juce::File (SOLVANE_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                       false, false);
              return juce::String (SOLVANE_LV2_URI);
          } },
    };
}

struct Hosting : ::testing::TestWithParam<Format>
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager manager;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;

    void SetUp() override
    {
        manager.addFormat (GetParam().make().release());
        format = manager.getFormat (0);
        const auto id = GetParam().identifier (*format);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, id);
        ASSERT_EQ (found.size(), 1) << "nothing found at " << id;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = manager.createPluginInstance (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        pump (50);
        return instance;
    }

    static juce::AudioProcessorParameter* byName (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (64) == name)
                return param;
        return nullptr;
    }
};

TEST_P (Hosting, ShowsTheFifteenParametersAndTheBypass)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (description.name, "Solvane");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    const juce::StringArray names { "Amount", "Interval", "Decay", "Tone", "Mix", "Output", "Pre-delay", "Bypass",
                                    "Bloom", "Density", "Mod", "Low cut", "Voice B", "B level", "Duck", "Freeze" };
    juce::StringArray seen;
    for (auto* param : plugin->getParameters())
        seen.add (param->getName (64));
    EXPECT_EQ (plugin->getParameters().size(), GetParam().parameters) << seen.joinIntoString (", ");
    for (const auto& n : names)
        EXPECT_TRUE (seen.contains (n)) << n << " missing from " << seen.joinIntoString (", ");
    for (const auto& n : seen)
        EXPECT_TRUE (names.contains (n)) << n;

    struct Case
    {
        const char* name;
        const char* text;    // at the parameter's default
        const char* numeric; // the same as a number in the parameter's own units
    };
    const std::vector<Case> cases {
        { "Amount", "60 %", "0.6" },
        { "Interval", "+12", "+12" },
        { "Decay", "4.0 s", "4" },
        { "Tone", "8.9 kHz", "8890" },
        { "Mix", "35 %", "35" },
        { "Output", "0.0 dB", "0" },
        { "Low cut", "200 Hz", "200" },
        { "Voice B", "Off", "Off" },
        { "B level", "-6.0 dB", "-6" },
        { "Pre-delay", "0 ms", "0" },
        { "Freeze", "Off", "Off" },
    };
    for (const auto& c : cases)
    {
        auto* param = byName (*plugin, c.name);
        ASSERT_NE (param, nullptr) << c.name;
        EXPECT_EQ (param->getCurrentValueAsText(), GetParam().ownTexts ? c.text : c.numeric) << c.name;
    }
    if (GetParam().ownTexts)
    {
        auto* decay = byName (*plugin, "Decay");
        EXPECT_EQ (decay->getText (1.0f, 32), "10 s");
        EXPECT_NEAR (decay->getValueForText ("3 s"), 0.5f, 1e-3f); // 3 s at mid-travel
    }
}

TEST_P (Hosting, ProcessesAudioIntoAReverbTail)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double inputEnergy = 0.0, tailEnergy = 0.0;
    bool finite = true;
    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();
        if (block < 10)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const float s = buffer.getSample (c, i);
                finite = finite && std::isfinite (s);
                (block < 10 ? inputEnergy : tailEnergy) += (double) s * s;
            }
    }
    plugin->releaseResources();
    EXPECT_TRUE (finite);
    EXPECT_GT (inputEnergy, 1.0);
    EXPECT_GT (tailEnergy, 1e-3); // the hall rings on after the input stops
}

TEST_P (Hosting, StateRoundTrips)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    struct Change
    {
        const char* name;
        float normalised;
    };
    const std::vector<Change> changes { { "Decay", 0.8f }, { "Mix", 0.25f }, { "Interval", 0.6f }, { "Bypass", 1.0f } };
    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    for (const auto& c : changes)
    {
        auto* param = byName (*plugin, c.name);
        ASSERT_NE (param, nullptr) << c.name;
        param->setValueNotifyingHost (c.normalised);
    }
    // An LV2 host hands parameter changes to the plug-in with its next block.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        pump (20);
    }
    plugin->releaseResources();

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto other = load();
    ASSERT_NE (other, nullptr);
    other->setPlayConfigDetails (2, 2, 48000.0, 512);
    other->prepareToPlay (48000.0, 512);
    other->setStateInformation (state.getData(), (int) state.getSize());
    // A restore that is not on the plug-in's message thread lands a moment later, and an LV2
    // host hears of the new values from the plug-in's next blocks.
    for (int tries = 0; tries < 100; ++tries)
    {
        pump (20);
        buffer.clear();
        other->processBlock (buffer, midi);
        if (std::all_of (changes.begin(), changes.end(), [&] (const Change& c)
                         { return byName (*other, c.name)->getCurrentValueAsText() == byName (*plugin, c.name)->getCurrentValueAsText(); }))
            break;
    }
    other->releaseResources();
    for (const auto& c : changes)
        EXPECT_EQ (byName (*other, c.name)->getCurrentValueAsText(), byName (*plugin, c.name)->getCurrentValueAsText())
            << c.name;

    juce::MemoryBlock again;
    other->getStateInformation (again);
    EXPECT_GT (again.getSize(), 0u);
}

// The face in the host's window: opened, shown at its design size, closed, opened again. Needs
// a display: the suite's run under Xvfb has one; without one the test is skipped.
TEST_P (Hosting, OpensAndClosesItsFace)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display (this test runs under xvfb-run as hosting_tests.faces)";
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pump (400);
        EXPECT_EQ (editor->getWidth(), 1360) << "round " << round;
        EXPECT_EQ (editor->getHeight(), 765) << "round " << round;
        editor->setVisible (false);
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        pump (100);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Hosting, ::testing::ValuesIn (formats()),
                          [] (const ::testing::TestParamInfo<Format>& info)
                          { return std::string (info.param.name); });
} // namespace
} // namespace solvane::tests
