// The stored audio set-up as the holder reads it: one with numbers no device takes, or that
// is XML JUCE's reader cannot survive, falls back to the default device as one of an unknown
// device type does, with one line on standard error.
#include "FakeAudioDevice.h"
#include "Probe.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
// Takes the numbers as text so that a case can store values that are not numbers. The channel
// strings are bit masks in base 2, so "11" means the first two channels.
juce::String setup (const char* type, const char* device, const char* rate, const char* buffer, const char* ins, const char* outs)
{
    juce::XmlElement xml ("DEVICESETUP");
    xml.setAttribute ("deviceType", type);
    xml.setAttribute ("audioOutputDeviceName", device);
    xml.setAttribute ("audioInputDeviceName", device);
    xml.setAttribute ("audioDeviceRate", rate);
    xml.setAttribute ("audioDeviceBufferSize", buffer);
    xml.setAttribute ("audioDeviceInChans", ins);
    xml.setAttribute ("audioDeviceOutChans", outs);
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Counts newline characters, so text after the last newline does not count as a line.
int linesIn (const std::string& text)
{
    return (int) std::count (text.begin(), text.end(), '\n');
}
} // namespace

TEST (HolderDeviceSetup, BadNumbersOrRefusedXmlFallBackToTheDefaultDevice)
{
    ScopedEnvironment noJack ("JACK_DEFAULT_SERVER", "solvane-unit-tests-no-server");
    // 60,000 opening tags and no closing ones, so a reader that recurses for each element would go
    // that many levels down.
    juce::String deep;
    for (int i = 0; i < 60000; ++i)
        deep << "<a>";

    // `lines` is the number of lines expected on standard error. An unknown device type falls back
    // silently, while the refused set-ups give one line each.
    struct Case
    {
        const char* what;
        juce::String stored;
        const char* device; // the device open afterwards
        int lines;
    };
    // Each row with a known type names "Wide", while the type's default is index 0, "Fake", so the
    // open device's name tells whether the stored set-up was used.
    const Case cases[] = {
        { "as stored", setup ("Fake", "Wide", "48000", "256", "11", "11"), "Wide", 0 },
        { "an unknown device type", setup ("Nope", "Nowhere", "48000", "256", "11", "11"), "Fake", 0 },
        { "a rate of NaN", setup ("Fake", "Wide", "nan", "256", "11", "11"), "Fake", 1 },
        { "a rate of 0", setup ("Fake", "Wide", "0", "256", "11", "11"), "Fake", 1 },
        { "a buffer size of -5", setup ("Fake", "Wide", "48000", "-5", "11", "11"), "Fake", 1 },
        { "input channels that are no number", setup ("Fake", "Wide", "48000", "256", "two", "11"), "Fake", 1 },
        { "output channels that are no number", setup ("Fake", "Wide", "48000", "256", "11", "x1"), "Fake", 1 },
        { "XML nested 60,000 deep", deep, "Fake", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::PropertySet settings;
        ProbeHolder holder (settings);
        // Registers the fake type and makes it current, so the fallback has a default device to
        // find. Closing it again means that a device open later was opened by the reload.
        ASSERT_NE (useFakeDevice (holder.deviceManager, 2), nullptr);
        holder.deviceManager.closeAudioDevice();
        settings.setValue ("audioSetup", c.stored);

        // Capture spans the reload alone, so output from setting up the holder is not counted.
        testing::internal::CaptureStderr();
        holder.reloadAudioDeviceState (true, {}, nullptr);
        const auto said = testing::internal::GetCapturedStderr();

        auto* device = holder.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName(), c.device);
        EXPECT_TRUE (device->isPlaying());
        EXPECT_EQ (linesIn (said), c.lines) << said;
    }
}
} // namespace solvane::tests
