/*
 * Ties stored input choices to whichever settings are current: remember writes a choice as text
 * through the save hook, and over builds both hooks around a getter that is asked again at each
 * load or save.
 */
#include "appkit/InputMemory.h"

namespace tarnwick::appkit
{
void InputMemory::remember (const std::string& key, const InputChoice& choice) const
{
    if (save)
        save (kKeyPrefix + key, choice.toText());
}

InputMemory InputMemory::over (std::function<juce::PropertySet*()> where)
{
    InputMemory memory;
    memory.load = [where] (const std::string& key) -> std::string
    {
        auto* set = where ? where() : nullptr;
        return set != nullptr ? set->getValue (juce::String (key)).toStdString() : std::string();
    };
    memory.save = [where] (const std::string& key, const std::string& text)
    {
        if (auto* set = where ? where() : nullptr)
            set->setValue (juce::String (key), juce::String (text));
    };
    return memory;
}
} // namespace tarnwick::appkit
