/*
 * Hosts the plugin holder in a window and keeps content, constrainer and saved position in step
 * with it. The constructor builds the content first, because the window takes its size from it,
 * and only then chooses a position. Resizes go through the decorator constrainer, which asks the
 * content for the editor's limits. Reset and destruction follow the same order: stop the audio,
 * detach the constrainer, delete the content with its editor, and only then let the processor go.
 */
#include "standalone/StandaloneFilterWindow.h"

#include "standalone/MainContentComponent.h"

namespace juce
{
namespace
{
constexpr auto kWindowX = "windowX";
constexpr auto kWindowY = "windowY";

// Starts at 1 because a popup menu returns 0 when it is dismissed without a choice.
enum MenuItem
{
    kAudioSettings = 1,
    kSaveState,
    kLoadState,
    kResetState
};
} // namespace

ComponentBoundsConstrainer* StandaloneFilterWindow::DecoratorConstrainer::getWrappedConstrainer() const
{
    // Null while no content is attached, as during a reset, or when there is no editor.
    return contentComponent != nullptr ? contentComponent->getEditorConstrainer() : nullptr;
}

BorderSize<int> StandaloneFilterWindow::DecoratorConstrainer::getAdditionalBorder() const
{
    return contentComponent != nullptr ? contentComponent->computeBorder() : BorderSize<int>();
}

//==============================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const String& title, Colour backgroundColour,
                                                std::unique_ptr<StandalonePluginHolder> holder)
    : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton),
      pluginHolder (std::move (holder)),
      optionsButton ("Options")
{
    // The false puts the buttons on the right, which leaves the left end of the title bar to the
    // "Options" button.
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);

    // Calls the base version on purpose: the button belongs to the window itself, not to its
    // content component.
    Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);

    setConstrainer (&decoratorConstrainer);
    // Resizes the window to fit the editor, so getWidth() and getHeight() below are the real size.
    updateContent();

    const auto& displays = Desktop::getInstance().getDisplays();

    if (displays.getPrimaryDisplay() == nullptr)
    {
        setTopLeftPosition (0, 0);
    }
    else
    {
        // Stays unset when there are no settings, which makes placeWindow() centre the window.
        Point<int> stored { kUnsetPosition, kUnsetPosition };

        if (auto* props = pluginHolder->settings.get())
            stored = { props->getIntValue (kWindowX, kUnsetPosition), props->getIntValue (kWindowY, kUnsetPosition) };

        const Point<int> size { getWidth(), getHeight() };
        std::optional<Rectangle<int>> holding;

        if (const auto* display = displays.getDisplayForRect ({ stored.x, stored.y, size.x, size.y }))
            holding = display->userArea;

        setBoundsConstrained (placeWindow (stored, size, holding, displays.getPrimaryDisplay()->userArea));
    }

    // The window can be resized only if the editor can; without an editor this setting stays as it
    // was.
    if (auto* processor = getAudioProcessor())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // Only puts the position into the settings in memory; the application writes the file after
    // the window has gone.
    if (auto* props = pluginHolder->settings.get())
    {
        props->setValue (kWindowX, getX());
        props->setValue (kWindowY, getY());
    }

    pluginHolder->stopPlaying();
    // The constrainer holds a plain pointer, so it is cleared before the content is deleted.
    decoratorConstrainer.setMainContentComponent (nullptr);
    clearContentComponent();
    // Comes after the content, whose destructor still uses the holder and its processor.
    pluginHolder = nullptr;
}

Rectangle<int> StandaloneFilterWindow::placeWindow (Point<int> stored, Point<int> size,
                                                    std::optional<Rectangle<int>> holdingArea,
                                                    Rectangle<int> primaryArea)
{
    if (stored.x != kUnsetPosition && stored.y != kUnsetPosition && holdingArea.has_value())
    {
        const auto area = *holdingArea;
        // In an area from 0 to 1920, a window 800 wide stored at x = 1500 moves to 1120. The jmax
        // keeps the upper limit from falling below the lower one, so a window wider than the area
        // starts at its left edge.
        return { jlimit (area.getX(), jmax (area.getX(), area.getRight() - size.x), stored.x),
                 jlimit (area.getY(), jmax (area.getY(), area.getBottom() - size.y), stored.y),
                 size.x, size.y };
    }

    // For an 800 x 600 window on a primary area of 1920 x 1080 at the origin, this gives x = 560
    // and y = 240.
    return { primaryArea.getCentreX() - size.x / 2, primaryArea.getCentreY() - size.y / 2, size.x, size.y };
}

void StandaloneFilterWindow::updateContent()
{
    auto* content = new MainContentComponent (*this);
    // Set before setContentOwned(), which resizes the window and so may already need the editor's
    // limits.
    decoratorConstrainer.setMainContentComponent (content);
    setContentOwned (content, true);
}

void StandaloneFilterWindow::resetToDefaultState()
{
    pluginHolder->stopPlaying();
    decoratorConstrainer.setMainContentComponent (nullptr);
    clearContentComponent();
    pluginHolder->deletePlugin();

    // The stored state is removed before the new processor is created, so that none is left under
    // this key to bring the old settings back.
    if (auto* props = pluginHolder->settings.get())
        props->removeValue (StandalonePluginHolder::kFilterStateKey);

    pluginHolder->createPlugin();
    // Has to follow createPlugin(), because the new content asks the new processor for its editor.
    updateContent();
    pluginHolder->startPlaying();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Saved here because quit() leads straight to shutdown(), without the save in
    // systemRequestedQuit().
    pluginHolder->savePluginState();
    JUCEApplicationBase::quit();
}

void StandaloneFilterWindow::handleMenuResult (int result)
{
    switch (result)
    {
        case kAudioSettings: pluginHolder->showAudioSettingsDialog(); break;
        case kSaveState: pluginHolder->askUserToSaveState(); break;
        case kLoadState: pluginHolder->askUserToLoadState(); break;
        case kResetState: resetToDefaultState(); break;
        default: break;
    }
}

void StandaloneFilterWindow::resized()
{
    DocumentWindow::resized();
    // Laid out by hand over the title bar: at a bar height of 26 the button is 18 high and ends at
    // y = 24.
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneFilterWindow::buttonClicked (Button*)
{
    PopupMenu menu;
    menu.addItem (kAudioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (kSaveState, TRANS ("Save current state..."));
    menu.addItem (kLoadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (kResetState, TRANS ("Reset to default state"));

    // The menu returns at once and answers later; if the window has been deleted by then, this
    // pointer is null and the result is dropped.
    SafePointer<StandaloneFilterWindow> self (this);
    menu.showMenuAsync (PopupMenu::Options().withTargetComponent (&optionsButton),
                        [self] (int result)
                        {
                            if (result != 0 && self != nullptr)
                                self->handleMenuResult (result);
                        });
}
} // namespace juce
