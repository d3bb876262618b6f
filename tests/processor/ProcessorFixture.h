#pragma once

#include "processor/SolvaneProcessor.h"
#include "support/MessageLoop.h"
#include "support/StateBytes.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
// A processor on a running message thread (this one), with helpers to set parameters in their
// own units.
struct ProcessorFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<SolvaneProcessor> proc = std::make_unique<SolvaneProcessor>();

    static void set (SolvaneProcessor& p, const char* id, float value)
    {
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
    void set (const char* id, float value) { set (*proc, id, value); }
    static float get (const SolvaneProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }
    float get (const char* id) const { return get (*proc, id); }
    void setBypass (bool on) { proc->bypass->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    // A deterministic stereo test signal: a decaying chirp-like pattern.
    static void fill (juce::AudioBuffer<float>& b, int seed = 1)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, 0.5f * std::sin (0.01f * (float) (i + 1) * (float) (c + seed)) * std::exp (-0.001f * (float) i));
    }
};
} // namespace solvane::tests
