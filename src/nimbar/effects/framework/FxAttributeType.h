#pragma once
// The types of effect attributes. The numbers are stored in saved data and
// tested by editors and drivers, so they never change.
#include <cstdint>

enum class FxAttributeType : int32_t {
    Bool = 0,         // one byte
    Int = 1,          // 32-bit int
    Frames = 2,       // 32-bit int, timeline ticks
    Float = 3,        // 32-bit float
    String = 4,       // std::string
    File = 5,         // std::string holding a path
    Separator = 6,    // no value: an editor separator
    Button = 7,       // FxButtonAction
    Array = 8,        // elements at consecutive places, built by FxClassInfo::AddAttributeArray
    Enum = 9,         // 32-bit int index into the enum table
    ColorRGB = 10,    // 3 floats: .r .g .b
    ColorRGBA = 11,   // 4 floats: .r .g .b .a
    ColorScaled = 12, // 4 floats: .r .g .b and a scale .s
    IntVec2 = 13,     // 2 ints: .x .y
    IntVec3 = 14,     // 3 ints
    IntVec4 = 15,     // 4 ints
    Vec2 = 16,        // 2 floats: .x .y
    Vec3 = 17,        // 3 floats
    Vec4 = 18,        // 4 floats
    Scale2 = 19,      // 2 floats
    Scale3 = 20,      // 3 floats
    Transform2D = 21, // rvTransform2D: .Pos .Pivot .Rot .Scale
    Transform3D = 22, // rvTransform3D: .Pos .Pivot .Rot .Scale
    OrbitCamera = 23, // 6 floats: .Yaw .Pitch .Roll .Dist .Pan
    Texture = 24,     // Texture: .TexFile .TexRef .TexFilter .TexWrapU .TexWrapV .Uv .Mat
    TextureRef = 25,  // pointer to a Texture owned elsewhere
    VideoClip = 26,   // VideoClip: .File .StartFrame .Enabled
    ColorRGBA2 = 27,  // 4 floats, no range
    NamedEntry = 28,  // NamedEntry: .Name .Highlight .Speed .r .g .b
    Group = 29,       // no value: children generated at run time, full name ends with "/"
};
