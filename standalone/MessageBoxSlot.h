#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The one warning box of the moment: showing a new one closes the old one first; the box is
// closed when the slot goes.
class MessageBoxSlot
{
public:
    MessageBoxSlot() = default;
    ~MessageBoxSlot() { close(); }

    // An asynchronous warning box with an OK button.
    void showWarning (const String& title, const String& message);
    void close();
    bool isShowing() const { return box != nullptr; }

private:
    Component::SafePointer<AlertWindow> box;

    JUCE_DECLARE_NON_COPYABLE (MessageBoxSlot)
};
} // namespace juce
