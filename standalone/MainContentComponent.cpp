/*
 * Keeps the editor, the muted-input notification and the window around them at matching sizes. A
 * size change that starts in the editor goes through followEditorSize(), which resizes this
 * component; one that starts in the window arrives in resized(), which resizes the editor. The
 * flag preventResizingEditor tells the two apart, so neither sets off the other in a loop. A
 * change of the mute value shows or hides the notification and takes the first path as well.
 */
#include "standalone/MainContentComponent.h"

namespace juce
{
using Content = StandaloneFilterWindow::MainContentComponent;

namespace
{
AudioProcessorEditor* makeEditor (AudioProcessor& processor)
{
    return processor.hasEditor() ? processor.createEditorIfNeeded() : nullptr;
}
} // namespace

Content::MainContentComponent (StandaloneFilterWindow& window)
    : owner (window),
      notification (this),
      editor (makeEditor (*window.getAudioProcessor()))
{
    // Shares the holder's value instead of copying it, so a change made in the settings dialog
    // arrives here too.
    inputMutedValue.referTo (owner.pluginHolder->getMuteInputValue());

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        followEditorSize();
        addAndMakeVisible (editor.get());
    }

    addChildComponent (notification);

    // Without a possible feedback loop the value is not listened to, and the notification stays
    // hidden even when the input is muted.
    if (owner.pluginHolder->getProcessorHasPotentialFeedbackLoop())
    {
        inputMutedValue.addListener (this);
        shouldShowNotification = (bool) inputMutedValue.getValue();
    }

    // Also needed when nothing is muted: it sets the notification's visibility and the size from
    // the state just read.
    inputMutedChanged (shouldShowNotification);
}

Content::~MainContentComponent()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The processor has to hear of this while the editor still exists, so that it drops its
        // own pointer to it.
        if (auto* processor = owner.getAudioProcessor())
            processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }
}

void Content::resized()
{
    auto area = getLocalBounds();

    if (shouldShowNotification)
        notification.setBounds (area.removeFromTop (NotificationArea::kHeight));

    if (editor == nullptr)
        return;

    // The editor's bounds are set before its transform applies, so the position is mapped back: at
    // scale 2, a top edge that should appear at y = 30 is set as 15.
    const auto topLeft = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    // When the editor led the change its size is already right and it is only moved; otherwise it
    // takes the space left, within its constrainer's limits.
    if (preventResizingEditor)
        editor->setTopLeftPosition (topLeft.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat()).withPosition (topLeft).toNearestInt());
}

ComponentBoundsConstrainer* Content::getEditorConstrainer() const
{
    return editor != nullptr ? editor->getConstrainer() : nullptr;
}

BorderSize<int> Content::computeBorder() const
{
    BorderSize<int> frame;

    // Without a peer, or when the peer knows no frame size yet, the frame counts as zero.
    if (auto* peer = owner.getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    return frame.addedTo (owner.getContentComponentBorder())
        .addedTo (BorderSize<int> (shouldShowNotification ? NotificationArea::kHeight : 0, 0, 0, 0));
}

void Content::valueChanged (Value& value)
{
    inputMutedChanged ((bool) value.getValue());
}

void Content::buttonClicked (Button*)
{
    owner.pluginHolder->showAudioSettingsDialog();
}

void Content::componentMovedOrResized (Component&, bool, bool)
{
    followEditorSize();
}

void Content::inputMutedChanged (bool muted)
{
    shouldShowNotification = muted;
    notification.setVisible (shouldShowNotification);
    followEditorSize();
}

void Content::followEditorSize()
{
    // setSize() calls resized() before it returns, so the flag must be set first; it gets its old
    // value back on leaving.
    const ScopedValueSetter<bool> following (preventResizingEditor, true);

    if (editor != nullptr)
    {
        // Measured in this component's coordinates, so a scaled editor counts with its size on
        // screen: 400 x 300 at scale 2 gives 800 x 600, or 800 x 630 with the notification.
        const auto rect = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (rect.getWidth(), rect.getHeight() + (shouldShowNotification ? NotificationArea::kHeight : 0));
    }
    else
    {
        // There is no editor size to follow, so only the notification is laid out again.
        resized();
    }
}

//==============================================================================
Content::NotificationArea::NotificationArea (Button::Listener* settingsListener)
    : notification ("notification", "Audio input is muted to avoid feedback loop"),
      settingsButton ("Settings...")
{
    setOpaque (true);
    notification.setColour (Label::textColourId, Colours::black);
    settingsButton.addListener (settingsListener);
    addAndMakeVisible (notification);
    addAndMakeVisible (settingsButton);
}

void Content::NotificationArea::paint (Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (Colours::darkgoldenrod);
    // Taking the bottom pixel row off first leaves a darker line that the second fill does not
    // cover.
    g.fillRect (area.removeFromBottom (1));
    g.setColour (Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void Content::NotificationArea::resized()
{
    auto area = getLocalBounds().reduced (5);
    settingsButton.setBounds (area.removeFromRight (70));
    notification.setBounds (area);
}
} // namespace juce
