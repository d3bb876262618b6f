#pragma once
// Where the standalone host remembers each interface's input choice: a text per key, read
// and written through two hooks, so the memory can sit in any settings file.
#include "appkit/InputChoice.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <string>

namespace tarnwick::appkit
{
struct InputMemory
{
    // The stored text of a key; empty when absent.
    std::function<std::string (const std::string& key)> load;
    std::function<void (const std::string& key, const std::string& text)> save;

    // Saves the choice's text form under "inputOf " + key; nothing without a save hook.
    void remember (const std::string& key, const InputChoice& choice) const;

    // Hooks over the property set that `where` gives at the moment of each call; they do
    // nothing (and load the empty text) while it gives none.
    static InputMemory over (std::function<juce::PropertySet*()> where);

    static constexpr const char* kKeyPrefix = "inputOf ";
};
} // namespace tarnwick::appkit
