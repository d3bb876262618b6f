#include "standalone/MessageBoxSlot.h"

#include "standalone/Screen.h"

namespace juce
{
void MessageBoxSlot::showWarning (const String& title, const String& message)
{
    close();

    // No screen, no box: there is nobody to show it to, and a window would fail to open.
    if (! hasScreen())
        return;

    auto* window = new AlertWindow (title, message, MessageBoxIconType::WarningIcon);
    window->addButton (TRANS ("OK"), 0, KeyPress (KeyPress::returnKey), KeyPress (KeyPress::escapeKey));
    box = window;
    window->enterModalState (true, nullptr, true);
}

void MessageBoxSlot::close()
{
    if (auto* window = box.getComponent())
    {
        box = nullptr;
        window->exitModalState (0); // deletes it: it was shown with deleteWhenDismissed
    }
}
} // namespace juce
