#pragma once
// The one "BlendMode" table of the drawing effects (the shader effects'
// "BlendMode", the image effect's "ColorBlend"):
//   0 "Copy"       blending off
//   1 "Alpha*Copy" src alpha, 1 - src alpha      4 "Alpha*Add" src alpha, one
//   2 "Add"        one, one                      5 "Sub"       one, one, destination minus source
//   3 "Max"        one, one, larger of the two   6 "Alpha*Sub" src alpha, one, destination minus source
// Alpha always takes the larger of the two (GL_MAX), and every colour channel is written.
//
//   ApplyBlendMode(blendMode);  ... draw ...
//
// The attribute stores whatever int a file or a driver gives it (a NaN
// driven into it arrives as INT32_MIN); a mode outside the table blends as
// row 0, blending off, and the stored value stays as it is.
#include <glad/gl.h>

#include <cstdint>

struct BlendModeRow {
    const char* name;    // the attribute's item
    bool blend;          // GL_BLEND on
    GLenum equation;     // colour equation; alpha always GL_MAX
    GLenum source;
    GLenum destination;
};

inline constexpr int32_t kBlendModeCount = 7;
inline constexpr BlendModeRow kBlendModes[kBlendModeCount] = {
    {"Copy", false, GL_FUNC_ADD, GL_ONE, GL_ONE},
    {"Alpha*Copy", true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"Add", true, GL_FUNC_ADD, GL_ONE, GL_ONE},
    {"Max", true, GL_MAX, GL_ONE, GL_ONE},
    {"Alpha*Add", true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE},
    {"Sub", true, GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE},
    {"Alpha*Sub", true, GL_FUNC_REVERSE_SUBTRACT, GL_SRC_ALPHA, GL_ONE},
};
// The items of the enum attributes, in table order.
inline constexpr const char* kBlendModeNames[kBlendModeCount] = {
    kBlendModes[0].name, kBlendModes[1].name, kBlendModes[2].name, kBlendModes[3].name,
    kBlendModes[4].name, kBlendModes[5].name, kBlendModes[6].name,
};

// The row a stored mode blends by: its own inside 0..6, row 0 outside.
const BlendModeRow& GetBlendModeRow(int32_t mode);
// GL_BLEND, colour mask, equations and factors of the mode's row.
void ApplyBlendMode(int32_t mode);
