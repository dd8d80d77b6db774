#pragma once
// The "BlendMode" / "ColorBlend" table of the drawing effects:
//   0 "Copy"       blending off
//   1 "Alpha*Copy" src alpha, 1 - src alpha      4 "Alpha*Add" src alpha, one
//   2 "Add"        one, one                      5 "Sub"       one, one, destination minus source
//   3 "Max"        one, one, larger of the two   6 "Alpha*Sub" src alpha, one, destination minus source
// Alpha always takes the larger of the two (GL_MAX), and every colour channel is written.
//
//   ApplyBlendMode(ColorBlend);  ... draw ...
#include <cstdint>

inline constexpr const char* kBlendModeNames[] = {"Copy", "Alpha*Copy", "Add", "Max", "Alpha*Add", "Sub", "Alpha*Sub"};

void ApplyBlendMode(int32_t mode);
