// The input label and menu of the standalone host, through the input hooks that the
// standalone program installs (here a stand-in picker).
#include "EditorFixture.h"
#include "editor/InputHost.h"
#include "support/Painting.h"

namespace solvane::tests
{
namespace
{
using SI = tarnwick::appkit::standalone_inputs_held::StandaloneInputs;

// A picker as the hooks see it, installed for one test.
struct StandInPicker
{
    int inputs = 4;
    juce::String words = "IN 3";
    int built = 0;
    juce::PropertySet* memory = nullptr;
    juce::Colour accent;

    StandInPicker()
    {
        auto& host = ui::InputHost::installed();
        host.start = [this] (const SI::Config& config)
        {
            ++built;
            accent = config.style.accent;
            if (config.settings)
                memory = config.settings (*processorSeen);
        };
        host.inputs = [this]
        { return inputs; };
        host.words = [this]
        { return words; };
        host.fill = [] (juce::PopupMenu& m)
        { m.addItem (0x7f000001, "the list", false, false); };
    }
    ~StandInPicker() { ui::InputHost::installed() = {}; }
    juce::AudioProcessor* processorSeen = nullptr;
};

std::unique_ptr<SolvaneProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<SolvaneProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

const juce::String kNoInput (juce::CharPointer_UTF8 ("IN \xe2\x80\x93"));
} // namespace

TEST_F (EditorFixture, InputLabelFollowsThePickersWords)
{
    StandInPicker picker;
    processor = standaloneProcessor();
    picker.processorSeen = processor.get();
    auto editor = open();
    EditorProbe probe { *editor };
    auto& label = probe.inputLabel();

    // Built once, with the product's colours and its settings file as the memory.
    EXPECT_EQ (picker.built, 1);
    EXPECT_EQ (picker.accent, theme::orange);
    EXPECT_EQ (picker.memory, processor->settings->file.get());
    EXPECT_EQ (probe.loadRunInput(), &label);
    EXPECT_EQ (label.text, "IN 3");
    EXPECT_EQ (editor->loadSlotWidth(), label.width() + 58 + SolvaneEditor::LoadRun::loadWidth());

    // A wider choice widens the label and the slot on the next tick.
    const int narrow = label.width();
    picker.words = "IN 12, IN 13";
    editor->tick();
    EXPECT_EQ (label.text, "IN 12, IN 13");
    EXPECT_GT (label.width(), narrow);
    EXPECT_EQ (label.getWidth(), label.width());

    // The menu: a heading, then what the picker adds.
    auto texts = [&]
    {
        juce::StringArray t;
        const auto menu = editor->inputMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            t.add (it.getItem().text);
        return t;
    };
    EXPECT_EQ (texts(), juce::StringArray ({ "Input (kept for each interface on this machine)", "the list" }));

    // Without inputs the label reads "IN –", and the menu says why.
    picker.inputs = 0;
    editor->tick();
    EXPECT_EQ (label.text, kNoInput);
    EXPECT_EQ (label.width(), narrow); // at least as wide as "IN 88"
    EXPECT_EQ (texts(), juce::StringArray ("No audio interface is open: choose one in Options, Audio/MIDI Settings"));
}

TEST_F (EditorFixture, PluginFormatsHaveNoInputLabel)
{
    StandInPicker picker;
    auto editor = open();
    EditorProbe probe { *editor };
    EXPECT_EQ (picker.built, 0);
    EXPECT_EQ (probe.loadRunInput(), nullptr);
    EXPECT_EQ (editor->loadSlotWidth(), 40 + SolvaneEditor::LoadRun::loadWidth());
    editor->showInputMenu(); // does nothing outside the standalone application
}

TEST_F (EditorFixture, InputWordsWithoutAPicker)
{
    EXPECT_EQ (SolvaneEditor::inputWords(), kNoInput);
    StandInPicker picker;
    EXPECT_EQ (SolvaneEditor::inputWords(), "IN 3");
    picker.words = {};
    EXPECT_EQ (SolvaneEditor::inputWords(), kNoInput);
}

TEST (InputButton, PaintsItsTextAndArrowAndClicksInside)
{
    ui::InputButton b;
    b.text = "IN 1";
    b.colours = { juce::Colours::grey, juce::Colours::white };
    const int w = b.width();
    b.text = "IN 1 + IN 2";
    EXPECT_GT (b.width(), w);
    b.setSize (b.width(), 30);

    const auto image = paintOf (b);
    // The arrow: a small triangle pointing down, centred in the last 10 pixels.
    const int cx = b.getWidth() - 5;
    EXPECT_GT (image.getPixelAt (cx, 14).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (cx, 10).getAlpha(), 0);
    EXPECT_LT (inkBounds (image).getX(), 3);

    int clicks = 0;
    b.onClick = [&]
    { ++clicks; };
    auto up = [&] (juce::Point<float> p)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0, 0, 0, 0, &b, &b,
                                  juce::Time(), p, juce::Time(), 1, false);
        b.mouseUp (e);
    };
    up ({ 5.0f, 5.0f });
    up ({ (float) b.getWidth() + 4.0f, 5.0f }); // released outside: no click
    EXPECT_EQ (clicks, 1);
}
} // namespace solvane::tests
