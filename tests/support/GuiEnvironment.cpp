// Every test of a program that links this file runs on a JUCE message thread (the program's
// main thread): fonts, drawables and components work headless; no window is opened.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace solvane::tests
{
namespace
{
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment);
} // namespace
} // namespace solvane::tests
