#pragma once

#include "standalone/BorderedComponentBoundsConstrainer.h"
#include "standalone/StandalonePluginHolder.h"

#include <optional>

namespace juce
{
// The main window: a title bar with the "Options" menu, the processor's editor under the
// muted-input notification, the saved position, the state files and the reset.
class StandaloneFilterWindow : public DocumentWindow,
                               private Button::Listener
{
public:
    class MainContentComponent;

    // Lets the editor's own constrainer run on every window resize, with the window frame,
    // the title bar and the notification area around it.
    class DecoratorConstrainer : public BorderedComponentBoundsConstrainer
    {
    public:
        void setMainContentComponent (MainContentComponent* content) { contentComponent = content; }
        ComponentBoundsConstrainer* getWrappedConstrainer() const override;
        BorderSize<int> getAdditionalBorder() const override;

    private:
        MainContentComponent* contentComponent = nullptr;
    };

    StandaloneFilterWindow (const String& title, Colour backgroundColour,
                            std::unique_ptr<StandalonePluginHolder> holder);
    ~StandaloneFilterWindow() override;

    AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->processor.get(); }
    AudioDeviceManager& getDeviceManager() const noexcept { return pluginHolder->deviceManager; }
    virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

    // Deletes and re-creates the processor, so it starts from its defaults.
    void resetToDefaultState();
    void handleMenuResult (int result);

    void resized() override;
    void closeButtonPressed() override;

    // Where a window of `size` goes: the stored position clamped into `holdingArea` (the user
    // area of the display that holds the stored rectangle), or the centre of `primaryArea` when
    // either stored coordinate is unset (-100) or no display holds it.
    static Rectangle<int> placeWindow (Point<int> storedPosition, Point<int> size,
                                       std::optional<Rectangle<int>> holdingArea,
                                       Rectangle<int> primaryArea);

    static constexpr int kUnsetPosition = -100;

    std::unique_ptr<StandalonePluginHolder> pluginHolder;

private:
    void buttonClicked (Button*) override;
    void updateContent();

    TextButton optionsButton;
    DecoratorConstrainer decoratorConstrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
} // namespace juce
