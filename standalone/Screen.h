#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// Whether there is a screen to open windows on; without one (a headless run) the program
// opens no window, dialog or message box.
inline bool hasScreen()
{
    return Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace juce
