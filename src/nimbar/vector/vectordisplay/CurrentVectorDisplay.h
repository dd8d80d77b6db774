#pragma once
// The vector display that vector-drawing effects append to: display 0 of the
// current render buffer, created on first access (and marked as drawn into,
// so the buffer renders it when it is left).
//
//   if (VectorDisplay* display = GetCurrentVectorDisplay()) display->AddDot(v);
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

// Null without a current render buffer, or when slot 0 holds no vector
// display (no display classes installed, or another class).
VectorDisplay* GetCurrentVectorDisplay();
