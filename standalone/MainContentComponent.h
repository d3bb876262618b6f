/*
 * Declares the content component that stands between a window and its processor's editor. The
 * window's constrainer asks it for the editor's limits and for the border around the editor, while
 * the component itself listens to the editor, the mute value and the settings button. Those
 * listener bases are private, so outside code can't call the callbacks through this class.
 */
#pragma once

#include "standalone/StandaloneFilterWindow.h"

namespace juce
{
// The window's content: the processor's editor and, above it while the input is muted, the
// notification area with its "Settings..." button.
class StandaloneFilterWindow::MainContentComponent : public Component,
                                                     private Value::Listener,
                                                     private Button::Listener,
                                                     private ComponentListener
{
public:
    // The window must already hold its plugin holder, since the constructor takes the processor
    // and the mute value from it.
    explicit MainContentComponent (StandaloneFilterWindow& window);
    ~MainContentComponent() override;

    void resized() override;

    // Null when the processor has no editor.
    ComponentBoundsConstrainer* getEditorConstrainer() const;
    BorderSize<int> computeBorder() const;

    bool isNotificationShown() const { return shouldShowNotification; }

    class NotificationArea : public Component
    {
    public:
        // Layout, content size and border all use this height; they must agree, or the editor
        // would be cut off or resized wrongly.
        static constexpr int kHeight = 30;

        explicit NotificationArea (Button::Listener* settingsListener);
        void paint (Graphics& g) override;
        void resized() override;

    private:
        Label notification;
        TextButton settingsButton;
    };

private:
    void valueChanged (Value& value) override;
    void buttonClicked (Button*) override;
    void componentMovedOrResized (Component& component, bool wasMoved, bool wasResized) override;

    void inputMutedChanged (bool muted);
    void followEditorSize();

    StandaloneFilterWindow& owner;
    NotificationArea notification;
    // Must be reset through the destructor's steps, which tell the processor first.
    std::unique_ptr<AudioProcessorEditor> editor;
    Value inputMutedValue;
    bool shouldShowNotification = false;
    // True only while followEditorSize() runs.
    bool preventResizingEditor = false;

    JUCE_DECLARE_NON_COPYABLE (MainContentComponent)
};
} // namespace juce
