/*
 * Builds parameters that need no processor and writes what they report into a log of plain
 * strings. A Recorder listens to one parameter and hands out Handles whose hook writes to that
 * same log, so a test can compare the order of host calls and hook calls in one list. The
 * remaining helpers supply modifier keys, wheel movements and a colour comparison. A parameter
 * must outlive its Recorder, and the Recorder must outlive the Handles it gave out.
 */
#pragma once
// A small parameter set of our own, a recorder of what a parameter hears, and synthetic
// mouse events, for driving the face's controls without a window.
#include "editor/Handle.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/Painting.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace solvane::tests
{
// 0..100 %, default 35; a text that holds no number reads as not-a-number.
inline std::unique_ptr<juce::AudioParameterFloat> makeMix()
{
    // The text is rounded and the value is not: 12.4 is kept as 12.4 but reads "12 %".
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([] (float v, int)
                                                        { return juce::String (juce::roundToInt (v)) + " %"; })
                          .withValueFromStringFunction ([] (const juce::String& t)
                                                        { return t.trim().containsAnyOf ("0123456789") ? t.getFloatValue() : std::nanf (""); });
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                        juce::NormalisableRange<float> (0.0f, 100.0f), 35.0f,
                                                        attributes);
}

inline std::unique_ptr<juce::AudioParameterChoice> makeInterval()
{
    // Six choices lie five steps apart, so index i has the normalised value i / 5; the default,
    // index 0, is 0.
    return std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "interval", 1 }, "Interval", juce::StringArray { "+12", "+7", "+5", "+19", "+24", "-12" }, 0);
}

inline std::unique_ptr<juce::AudioParameterBool> makeFreeze()
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "freeze", 1 }, "Freeze", false);
}

// Everything the parameter and the hook hear, in order.
struct Recorder : juce::AudioProcessorParameter::Listener
{
    explicit Recorder (juce::RangedAudioParameter& p)
        : param (p)
    {
        param.addListener (this);
    }
    ~Recorder() override { param.removeListener (this); }

    void parameterValueChanged (int, float) override { log.push_back ("value"); }
    void parameterGestureChanged (int, bool starting) override { log.push_back (starting ? "begin" : "end"); }

    params::Handle::Hook hook()
    {
        // The lambda holds this, so a Recorder must stay at its address while a Handle still uses
        // the hook.
        return [this] (bool opening, const juce::String& name)
        {
            log.push_back (opening ? "hook+ " + name.toStdString() : "hook- " + name.toStdString());
        };
    }

    params::Handle handle() { return params::Handle (&param, hook()); }

    int count (const std::string& what) const
    {
        int n = 0;
        // Adds one for each entry that equals the whole string; "hook+" alone does not match
        // "hook+ Mix".
        for (const auto& e : log)
            n += e == what;
        return n;
    }

    juce::RangedAudioParameter& param;
    std::vector<std::string> log;
};

inline juce::ModifierKeys withShift()
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    w.isReversed = reversed;
    return w;
}

// True when c is within `tolerance` of the opaque colour `expected` on every channel.
inline bool near (juce::Colour c, juce::Colour expected, int tolerance = 6)
{
    // Alpha counts too, so a half-transparent pixel of the right hue fails.
    return std::abs (c.getRed() - expected.getRed()) <= tolerance
           && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (c.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (c.getAlpha() - expected.getAlpha()) <= tolerance;
}
} // namespace solvane::tests
