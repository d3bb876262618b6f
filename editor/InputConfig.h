#pragma once
// The input picker's configuration as the face gives it: one default slot, the memory in the
// product settings file (machine-wide, shared by every instance), and the input list in the
// face's colours and the header menus' typeface.
#include "appkit/MenuLook.h"
#include "appkit/StandaloneInputs.h"

namespace solvane::ui
{
tarnwick::appkit::standalone_inputs_held::StandaloneInputs::Config inputConfig (tarnwick::appkit::chrome::MenuLook& look);
} // namespace solvane::ui
