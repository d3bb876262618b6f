// The holder's audio road on a fake device: mute, input picker and blocks longer than the
// device announced, for devices with 0, 1, 2 and 8 active inputs.
#include "FakeAudioDevice.h"
#include "Probe.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
// 3 * 256 + 17 = 785 samples: not a multiple of the announced size, so a road that splits blocks
// also has to handle a short remainder.
constexpr int kLongBlock = 3 * FakeAudioDevice::kAnnouncedBlock + 17;

struct RoadCase
{
    int inputs;
    bool muted;
    bool picker;
    int block;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter when a
// case fails.
void PrintTo (const RoadCase& rc, std::ostream* os)
{
    *os << rc.inputs << " inputs, " << (rc.muted ? "muted" : "open") << ", " << (rc.picker ? "picker" : "no picker")
        << ", block " << rc.block;
}

// What processor input channel c should hold.
float expectedInput (const RoadCase& rc, int c)
{
    // The picker is expected to take the first device input, silence if muted or without inputs,
    // and add c + 1. Unmuted with two inputs that gives 1.1 and 2.1; muted it gives 1 and 2, which
    // shows that the picker still runs but gets muted input.
    if (rc.picker)
        return (! rc.muted && rc.inputs > 0 ? inputValue (0) : 0.0f) + (float) (c + 1);
    if (rc.muted || rc.inputs == 0)
        return 0.0f;
    // One active input gives 0.1 on both channels; two or eight give 0.1 and 0.2.
    return inputValue (c % rc.inputs); // the player repeats the device inputs over the channels
}

// GoogleTest accepts only letters, digits and underscores here and needs every name to be unique.
// Two muted inputs, no picker and 785 samples become "2in_muted_direct_long".
std::string caseName (const testing::TestParamInfo<RoadCase>& info)
{
    const auto& rc = info.param;
    return std::to_string (rc.inputs) + "in_" + (rc.muted ? "muted" : "open") + "_"
           + (rc.picker ? "picker" : "direct") + "_" + (rc.block > FakeAudioDevice::kAnnouncedBlock ? "long" : "announced");
}

// The full cross product: 4 input counts * 2 mute states * 2 picker states * 2 block sizes = 32
// cases.
std::vector<RoadCase> allRoadCases()
{
    std::vector<RoadCase> cases;
    for (int inputs : { 0, 1, 2, 8 })
        for (bool muted : { true, false })
            for (bool picker : { false, true })
                for (int block : { FakeAudioDevice::kAnnouncedBlock, kLongBlock })
                    cases.push_back ({ inputs, muted, picker, block });
    return cases;
}

class HolderFixture
{
protected:
    // Members are built in this order and destroyed in reverse, so the environment entry and the
    // settings are there before the holder and outlast it.
    ScopedEnvironment noJack { "JACK_DEFAULT_SERVER", "solvane-unit-tests-no-server" };
    juce::PropertySet settings;
    ProbeHolder holder { settings };
};

class AudioRoad : public HolderFixture, public testing::TestWithParam<RoadCase>
{
};

TEST_P (AudioRoad, ProcessorHearsWhatTheRoadPromises)
{
    const auto rc = GetParam();
    auto& probe = holder.usingProbe();
    auto* device = useFakeDevice (holder.deviceManager, rc.inputs);
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), rc.inputs);

    MarkPicker picker;
    if (rc.picker)
        holder.attachInputPicker (picker);
    holder.setMuted (rc.muted);
    // Reset last, so that the probe's figures cover the delivered block alone and nothing from the
    // set-up.
    probe.reset();

    const auto outs = device->deliver (rc.block);

    // Together these two say that a long block arrives whole but in pieces: 785 samples in pieces
    // of at most 256 take at least four calls.
    EXPECT_EQ (probe.samples, rc.block);
    EXPECT_LE (probe.largestBlock, FakeAudioDevice::kAnnouncedBlock);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("input channel " + std::to_string (c));
        // Checking the lowest and the highest sample against one value proves that the input is
        // constant over the block, so a gap or a wrong piece in the middle shows up too.
        EXPECT_FLOAT_EQ (probe.seen[c].low, expectedInput (rc, c));
        EXPECT_FLOAT_EQ (probe.seen[c].high, expectedInput (rc, c));
    }

    // Every output sample of the whole block was written by the processor.
    ASSERT_EQ (outs.size(), 2u);
    // A sample the road skipped would still hold deliver()'s marker of -7.
    for (const auto& channel : outs)
        for (float x : channel)
            ASSERT_EQ (x, ProbeProcessor::kOutputValue);

    if (rc.picker)
        holder.detachInputPicker (picker);
}

INSTANTIATE_TEST_SUITE_P (Table, AudioRoad, testing::ValuesIn (allRoadCases()), caseName);

class HolderDevice : public HolderFixture, public testing::Test
{
};

TEST_F (HolderDevice, BuffersFollowTheDeviceAndEmptyWhenItStops)
{
    holder.usingProbe();
    auto* device = useFakeDevice (holder.deviceManager, 8);
    ASSERT_NE (device, nullptr);

    // The two buffers are sized by different things: emptyBuffer has a channel for each active
    // device input, pickedInputs has the processor's two.
    EXPECT_EQ (holder.emptyBuffer.getNumChannels(), 8);
    EXPECT_EQ (holder.emptyBuffer.getNumSamples(), FakeAudioDevice::kAnnouncedBlock);
    EXPECT_EQ (holder.pickedInputs.getNumChannels(), 2);
    EXPECT_EQ (holder.pickedInputs.getNumSamples(), FakeAudioDevice::kAnnouncedBlock);

    // This destroys the device, so `device` must not be used from here on.
    holder.deviceManager.closeAudioDevice();
    EXPECT_EQ (holder.emptyBuffer.getNumChannels(), 0);
    EXPECT_EQ (holder.emptyBuffer.getNumSamples(), 0);
    EXPECT_EQ (holder.pickedInputs.getNumChannels(), 0);
    EXPECT_EQ (holder.pickedInputs.getNumSamples(), 0);

    // Reopens the manager's last setup, and the buffers must be filled out again from it.
    holder.deviceManager.restartLastAudioDevice();
    EXPECT_EQ (holder.emptyBuffer.getNumSamples(), FakeAudioDevice::kAnnouncedBlock);
    EXPECT_EQ (holder.pickedInputs.getNumChannels(), 2);
}

// A one-input device leads the player to give a mono-capable processor one input; with a
// picker registered, the next device starts again from the processor's own stereo layout.
TEST_F (HolderDevice, PickerDevicesStartFromTheProcessorsOwnLayout)
{
    auto& probe = holder.usingProbe (true);
    MarkPicker picker;

    useFakeDevice (holder.deviceManager, 1);
    EXPECT_EQ (probe.getTotalNumInputChannels(), 1);

    holder.attachInputPicker (picker);
    EXPECT_EQ (picker.opened, 1); // told of the device already running

    useFakeDevice (holder.deviceManager, 0);
    // A lower bound, since a device change may tell the picker more than once.
    EXPECT_GE (picker.opened, 2);
    EXPECT_EQ (probe.getTotalNumInputChannels(), 2);
    EXPECT_EQ (holder.pickedInputs.getNumChannels(), 2);

    // The picker is a local and dies before the fixture's holder, so it has to be unregistered
    // first.
    holder.detachInputPicker (picker);
}

TEST_F (HolderDevice, MuteStartsOnAndFollowsTheSavedSwitch)
{
    EXPECT_TRUE ((bool) holder.getMuteInputValue().getValue());
    EXPECT_TRUE (holder.muteInput.load());
    EXPECT_TRUE (holder.getProcessorHasPotentialFeedbackLoop());

    settings.setValue ("shouldMuteInput", false);
    holder.reloadAudioDeviceState (true, {}, nullptr);
    // JUCE normally tells a Value's listeners asynchronously; passing true does it within this
    // call, so the check below needs no message loop.
    holder.getMuteInputValue().getValueSource().sendChangeMessage (true);
    EXPECT_FALSE (holder.muteInput.load());

    holder.setMuted (true);
    holder.saveAudioDeviceState();
    EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput", false));
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
}

TEST_F (HolderDevice, CurrentInstanceIsTheLiveHolder)
{
    EXPECT_EQ (juce::StandalonePluginHolder::currentInstance, &holder);
    {
        juce::PropertySet other;
        ProbeHolder second { other };
        EXPECT_EQ (juce::StandalonePluginHolder::currentInstance, &second);
    }
    // The pointer does not go back to the earlier holder: when the second one ends it is null,
    // although the fixture's holder still exists.
    EXPECT_EQ (juce::StandalonePluginHolder::currentInstance, nullptr);
}
} // namespace
} // namespace solvane::tests
