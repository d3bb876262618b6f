// The input picker on the holder with fake devices: registration, what the processor hears
// after each click, the per-interface memory, opening inputs, meters and the input menu.
#include "FakeAudioDevice.h"
#include "Probe.h"
#include "standalone/InputMenu.h"

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
using tarnwick::appkit::InputChoice;
using SI = tarnwick::appkit::standalone_inputs_held::StandaloneInputs;

constexpr auto S = InputChoice::kSingle, M = InputChoice::kSummed, P = InputChoice::kPair;

// Counts every change of the property set.
struct CountingSettings : juce::PropertySet
{
    int changes = 0;
    void propertyChanged() override { ++changes; }
};

class PickerFixture : public testing::Test
{
protected:
    PickerFixture()
    {
        holder.usingProbe();
        holder.setMuted (false);
    }

    // The product keeps the memory in its own settings file, not the holder's.
    SI::Config productConfig()
    {
        SI::Config config;
        config.settings = [this] (juce::AudioProcessor&)
        { return &product; };
        return config;
    }

    // Plays blocks until any ramp is over, then one more, and gives what each processor
    // input held in that last block (both its lowest and highest sample must agree).
    std::pair<float, float> heard (FakeAudioDevice& device)
    {
        for (int i = 0; i < 5; ++i)
            device.deliver (FakeAudioDevice::kAnnouncedBlock);
        auto& probe = holder.probe();
        probe.reset();
        device.deliver (FakeAudioDevice::kAnnouncedBlock);
        EXPECT_EQ (probe.seen[0].low, probe.seen[0].high);
        EXPECT_EQ (probe.seen[1].low, probe.seen[1].high);
        return { probe.seen[0].low, probe.seen[1].low };
    }

    ScopedEnvironment noJack { "JACK_DEFAULT_SERVER", "solvane-unit-tests-no-server" };
    juce::PropertySet settings;
    CountingSettings product;
    ProbeHolder holder { settings };
};

bool same (const InputChoice& a, const InputChoice& b)
{
    return a.kind == b.kind && a.first == b.first && a.second == b.second;
}

TEST_F (PickerFixture, FirstStartRemembersADefaultOpensAllInputsAndRegisters)
{
    auto* device = useFakeDevice (holder.deviceManager, 2);
    ASSERT_NE (device, nullptr);

    auto* picker = new SI::Picker (holder, productConfig());
    EXPECT_EQ (SI::Picker::instance, picker);
    EXPECT_EQ (holder.inputPicker, picker);
    EXPECT_EQ (picker->deviceName, "Fake");
    EXPECT_EQ (picker->numInputs, 8);
    EXPECT_EQ (product.getValue ("inputOf Fake"), "1");
    EXPECT_FALSE (settings.containsKey ("inputOf Fake"));

    // All eight inputs were opened once, and the device state saved.
    device = dynamic_cast<FakeAudioDevice*> (holder.deviceManager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 8);
    EXPECT_EQ (picker->activeMask, 0xffu);
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_EQ (heard (*device), std::make_pair (inputValue (0), inputValue (0)));

    delete picker;
    EXPECT_EQ (holder.inputPicker, nullptr);
    EXPECT_EQ (SI::Picker::instance, nullptr);
}

TEST_F (PickerFixture, TheProcessorHearsEachClicksChoice)
{
    auto* device = useFakeDevice (holder.deviceManager, 8);
    SI::Picker picker (holder, productConfig());

    struct Click
    {
        int channel;
        bool shift, option;
        InputChoice plays;
        const char* remembered;
        float left, right;
    };
    const auto v = [] (int c)
    { return inputValue (c); };
    const Click clicks[] = {
        { 2, false, false, { S, 2, 0 }, "3", v (2), v (2) },
        { 5, true, false, { M, 2, 5 }, "3+6", 0.5f * (v (2) + v (5)), 0.5f * (v (2) + v (5)) },
        { 1, false, true, { P, 2, 1 }, "3/2", v (2), v (1) },
        { 2, true, false, { S, 2, 0 }, "3", v (2), v (2) }, // Shift-click on the current input
        { 2, false, true, { S, 2, 0 }, "3", v (2), v (2) },
        { 7, false, true, { P, 2, 7 }, "3/8", v (2), v (7) },
        { 8, false, false, { P, 2, 7 }, "3/8", v (2), v (7) }, // beyond the device: ignored
        { -1, false, false, { P, 2, 7 }, "3/8", v (2), v (7) },
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE ("click on " + std::to_string (c.channel));
        picker.choose (c.channel, c.shift, c.option);
        EXPECT_TRUE (same (picker.currentChoice, c.plays));
        EXPECT_EQ (product.getValue ("inputOf Fake"), c.remembered);
        const auto [left, right] = heard (*device);
        EXPECT_FLOAT_EQ (left, c.left);
        EXPECT_FLOAT_EQ (right, c.right);
    }
}

TEST_F (PickerFixture, EachInterfaceKeepsItsOwnChoice)
{
    useFakeDevice (holder.deviceManager, 8);
    SI::Picker picker (holder, productConfig());
    picker.choose (3, false, false);
    EXPECT_EQ (product.getValue ("inputOf Fake"), "4");

    // A 70-input interface: its own default, only the first 64 inputs opened and choosable.
    useFakeDevice (holder.deviceManager, 2, "Wide");
    picker.follow();
    EXPECT_EQ (picker.deviceName, "Wide");
    EXPECT_EQ (picker.numInputs, 64);
    EXPECT_EQ (product.getValue ("inputOf Wide"), "1");
    auto* wide = holder.deviceManager.getCurrentAudioDevice();
    ASSERT_NE (wide, nullptr);
    EXPECT_EQ (wide->getActiveInputChannels().countNumberOfSetBits(), 64);
    EXPECT_EQ (picker.activeMask, ~0ull);
    picker.choose (64, false, false);
    EXPECT_EQ (product.getValue ("inputOf Wide"), "1");
    picker.choose (63, true, false);
    EXPECT_EQ (product.getValue ("inputOf Wide"), "1+64");

    // Back on the first interface: its choice is recalled and not written again.
    useFakeDevice (holder.deviceManager, 8);
    const int before = product.changes;
    picker.follow();
    EXPECT_EQ (picker.deviceName, "Fake");
    EXPECT_TRUE (same (picker.currentChoice, { S, 3, 0 }));
    EXPECT_EQ (product.changes, before);
}

TEST_F (PickerFixture, ARememberedInputThatIsNotOpenFallsBackUntilItIsClicked)
{
    product.setValue ("inputOf Fake", "6/7");
    auto* device = useFakeDevice (holder.deviceManager, 2);
    SI::Picker picker (holder, productConfig());

    // Remembered, so nothing is opened: the first two active inputs play as the pair.
    EXPECT_EQ (picker.activeMask, 0x3u);
    EXPECT_TRUE (same (picker.currentChoice, { P, 0, 1 }));
    EXPECT_EQ (product.getValue ("inputOf Fake"), "6/7");
    EXPECT_EQ (heard (*device), std::make_pair (inputValue (0), inputValue (1)));

    // A click on input 5 opens it (the device restarts) and plays it.
    picker.choose (4, false, false);
    device = dynamic_cast<FakeAudioDevice*> (holder.deviceManager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (picker.activeMask, 0x13u);
    EXPECT_TRUE (same (picker.currentChoice, { S, 4, 0 }));
    // The device now passes channels 0, 1, 4: channel 4 is its third pointer.
    for (int i = 0; i < 5; ++i)
        device->deliver (FakeAudioDevice::kAnnouncedBlock);
    holder.probe().reset();
    device->deliver (FakeAudioDevice::kAnnouncedBlock);
    EXPECT_FLOAT_EQ (holder.probe().seen[0].low, inputValue (2));
    EXPECT_FLOAT_EQ (holder.probe().seen[1].high, inputValue (2));
}

TEST_F (PickerFixture, MetersJumpUpAndFallByAFactorPerTick)
{
    auto* device = useFakeDevice (holder.deviceManager, 8);
    SI::Picker picker (holder, productConfig());
    device = dynamic_cast<FakeAudioDevice*> (holder.deviceManager.getCurrentAudioDevice());
    device->deliver (64);
    picker.meter();
    for (int c = 0; c < 8; ++c)
        EXPECT_FLOAT_EQ (picker.levels[(size_t) c], inputValue (c));
    picker.meter();
    picker.meter();
    EXPECT_FLOAT_EQ (picker.levels[3], inputValue (3) * 0.85f * 0.85f);
    EXPECT_EQ (picker.levels[8], 0.0f);

    // Muted inputs are silent to the meters too.
    holder.setMuted (true);
    for (int i = 0; i < 40; ++i)
        picker.meter();
    device->deliver (64);
    picker.meter();
    EXPECT_LT (picker.levels[0], 1e-3f);
}

TEST_F (PickerFixture, MenuHoldsTheListAndTheHelpLines)
{
    useFakeDevice (holder.deviceManager, 8);
    SI::Picker picker (holder, productConfig());

    for (bool upper : { false, true })
    {
        juce::PopupMenu menu;
        picker.addTo (menu, upper);
        std::vector<int> ids;
        juce::StringArray texts;
        SI::Picker::ListItem* item = nullptr;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            ids.push_back (i.itemID);
            if (i.customComponent != nullptr)
                item = dynamic_cast<SI::Picker::ListItem*> (i.customComponent.get());
            else
            {
                texts.add (i.text);
                EXPECT_FALSE (i.isEnabled);
            }
        }
        EXPECT_EQ (ids, (std::vector<int> { 0x7f000000, 0x7f000001, 0x7f000002 }));
        ASSERT_EQ (texts.size(), 2);
        const auto first = juce::String ("Shift-click adds a second input: the two summed");
        EXPECT_EQ (texts[0], upper ? first.toUpperCase() : first);
        ASSERT_NE (item, nullptr);
        int w = 0, h = 0;
        item->getIdealSize (w, h);
        EXPECT_EQ (h, 8 * 28 + 48);
        EXPECT_EQ (item->inputList().inputCount(), 8);
    }

    // The list's feed follows the picker's choice; Alt-click (and Ctrl-click) make a pair.
    const auto feed = SI::Picker::listFeed();
    feed.onClick (2, {});
    feed.onClick (5, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (feed.isOn (2) && feed.isOn (5) && ! feed.isOn (0));
    EXPECT_EQ (feed.badge (2), "+");
    EXPECT_EQ (feed.badge (5), "+");
    EXPECT_EQ (feed.badge (0), "");
    feed.onClick (6, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (same (picker.currentChoice, { P, 2, 6 }));
    EXPECT_EQ (feed.badge (2), "L");
    EXPECT_EQ (feed.badge (6), "R");
    feed.onClick (1, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (same (picker.currentChoice, { P, 2, 1 }));
    product.setValue ("inputOf Fake", "4/4");
    picker.deviceName = {}; // seen anew: the stored pair of one input is recalled
    picker.follow();
    EXPECT_EQ (feed.badge (3), "LR");
    EXPECT_EQ (feed.badge (2), "");
    picker.levels[3] = 0.5f;
    EXPECT_EQ (feed.level (3), 0.5f);
    EXPECT_EQ (feed.level (64), 0.0f);
}

TEST_F (PickerFixture, WithoutADeviceThereAreNoInputs)
{
    holder.deviceManager.closeAudioDevice();
    SI::Picker picker (holder, productConfig());
    EXPECT_EQ (picker.numInputs, 0);
    EXPECT_EQ (holder.inputPicker, &picker);
    EXPECT_FALSE (product.containsKey ("inputOf Fake"));
    picker.choose (0, false, false); // nothing to choose
    EXPECT_FALSE (product.containsKey ("inputOf Fake"));
}

TEST (InputPickerList, OutlivingThePickerGoesBlank)
{
    const auto feed = SI::Picker::listFeed();
    ASSERT_EQ (SI::Picker::instance, nullptr);
    EXPECT_FALSE (feed.isOn (0));
    EXPECT_EQ (feed.badge (0), "");
    EXPECT_EQ (feed.level (0), 0.0f);
    feed.onClick (0, {});
}
} // namespace
} // namespace solvane::tests
