#pragma once
// Makes displays by kind, and hands that factory down to the render buffers.
//
//   InstallDisplayClasses();                         // start-up, before buffers are created
//   std::unique_ptr<DisplayBase> display = CreateDisplay(DisplayKind_Vector);
//
// Kind 0 is the vector display and kind 1 the fluid display; for every other
// kind (2 "Particles" included) the factory makes nothing.
#include "nimbar/vector/display/DisplayBase.h"

#include <memory>

// A new display, not created yet (size 0), or null.
std::unique_ptr<DisplayBase> CreateDisplay(int kind);

// Makes CreateDisplay and DisplaySetup::IsEnabled the render buffers' display classes.
void InstallDisplayClasses();
