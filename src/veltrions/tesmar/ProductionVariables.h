#pragma once
// The production's shared values and textures: colour palettes and tuning
// floats per mood, the circuit picture, the 3D noise and the sprite images.
// Effects, shader sources (VAR=, a slot's ".TexRef") and drivers find them by
// name.
//
//   RegisterProductionVariables();   // from RegisterDemoContent, GL context current
//   VariableManager::LoadConfig();   // the application, right after: starting values replaced
//
// The list is emptied at shutdown, so every start registers them afresh. Main thread only.
namespace tesmar {

// Appends the twelve variables to the variable list, in their fixed order.
void RegisterProductionVariables();

} // namespace tesmar
