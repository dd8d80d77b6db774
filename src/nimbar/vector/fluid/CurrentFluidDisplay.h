#pragma once
// The fluid display of the current render buffer: display 1, created on
// first access (and marked as drawn into, so the buffer renders it when it
// is left).
//
//   if (FluidDisplay* display = GetCurrentFluidDisplay()) display->Render(&params, false);
#include "nimbar/vector/fluid/FluidDisplay.h"

// Null without a current render buffer, or when slot 1 holds no fluid
// display (no display classes installed, or another class).
FluidDisplay* GetCurrentFluidDisplay();
