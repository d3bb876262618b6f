#pragma once
// Puts the standalone program's input picker behind the face's input hooks.
namespace tarnwick::appkit::standalone_inputs_held
{
void installInputHost();
} // namespace tarnwick::appkit::standalone_inputs_held
