#pragma once
// The input list inside a popup menu: a custom item that owns its list and is not triggered by
// clicks, so the menu stays open while inputs are chosen.
#include "standalone/StandaloneInputsPicker.h"

#include <memory>

namespace tarnwick::appkit::standalone_inputs_held
{
class StandaloneInputs::Picker::ListItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit ListItem (std::unique_ptr<InputList> list);
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    InputList& inputList() { return *list; }

private:
    std::unique_ptr<InputList> list;
};
} // namespace tarnwick::appkit::standalone_inputs_held
