/*
 * Checks how the vector display effect describes itself, without rendering anything. The first
 * test compares the declared attributes with a full table and then looks at the class record and
 * its registration. The second sends a JSON object through loading and saving, and its keys are
 * the names from that table, with a component suffix such as ".x" for vectors and colours.
 * Renaming an attribute therefore breaks both tests, and would break saved projects that use the
 * old key. The tests share no state and can run in either order.
 */
#include "nimbar/effects/vector/fxVectorDisplay.h"

#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {
// The position in this list is the stored number: 0 None, 1 Test, 2 Write, 3 Test & Write. Dots
// and lines default to 1, triangles to 3, so by default only triangles write depth.
constexpr const char* kDepthOps = "None|Test|Write|Test & Write";
// Also stored by position, from 0 for Copy to 6 for Alpha*Sub. Dots and lines default to 4,
// Alpha*Add, and triangles to 0, Copy. Inserting a name anywhere but at the end would shift the
// meaning of numbers already saved.
constexpr const char* kColorOps = "Copy|Alpha*Copy|Add|Max|Alpha*Add|Sub|Alpha*Sub";
} // namespace

TEST(fxVectorDisplay, DeclaresEveryDisplayParameterInOrder) {
    // A row gives name, type, default, minimum, maximum and, for enums, the choices. "Decay Steps"
    // thus starts at 10 and runs from 1 to 32. The trailing spaces in "Light Shadow " and "Mapping
    // Factor Uv " belong to the names and must stay. Several rows are called "_Separator_", so a
    // name alone does not identify a row.
    ExpectOwnAttributes(*fxVectorDisplay::DeclareAttributes(),
                        {{"Decay Camera", Type::Bool},
                         {"Decay Steps", Type::Float, 10, 1, 32},
                         {"Decay Ramp", Type::Float, 1, 0, 2},
                         {"Decay Initial", Type::Float, 0.2f, 0, 1},
                         {"Decay Final", Type::Float, 0.2f, 0, 1},
                         {"Thickness Min|Max", Type::Vec2, 0.1f, 0, 10},
                         {"Thickness Factor", Type::Float, 1, 0, 2},
                         {"Color Intensity", Type::Float, 1, 0, 2},
                         {"Color Brightness", Type::Float, 1, 0, 2},
                         {"Color Gamma", Type::Float, 1, 0, 2},
                         {"Color Black", Type::ColorRGBA, 0},
                         {"_Separator_", Type::Separator},
                         {"Dot Tex", Type::String},
                         {"Dot DepthOp", Type::Enum, 1, 0, 0, kDepthOps},
                         {"Dot ColorOp", Type::Enum, 4, 0, 0, kColorOps},
                         {"Line Tex", Type::String},
                         {"Line DepthOp", Type::Enum, 1, 0, 0, kDepthOps},
                         {"Line ColorOp", Type::Enum, 4, 0, 0, kColorOps},
                         {"Triangle Culling", Type::Bool, 1},
                         {"Triangle DepthOp", Type::Enum, 3, 0, 0, kDepthOps},
                         {"Triangle ColorOp", Type::Enum, 0, 0, 0, kColorOps},
                         {"Projection Plan", Type::Vec4, 0},
                         {"_Separator_", Type::Separator},
                         {"Ambient Col", Type::ColorRGB, 1},
                         {"Light Col", Type::ColorRGB, 1},
                         {"Light Dir", Type::Vec3, 0},
                         {"Light Diffuse", Type::Float, 0, 0, 1},
                         {"Light Specular", Type::Float, 0, 0, 1},
                         {"Light Shadow ", Type::Float, 0, 0, 1},
                         {"Mapping Factor Uv ", Type::Vec4, 1},
                         {"Mapping Factor Mat", Type::Vec4, 1},
                         {"Shadow Bias", Type::Vec2, 0, 0, 0.1f},
                         {"Shadow Fall", Type::Vec2, 0, 0, 1},
                         {"Shadow PosDist", Type::Vec4, 0},
                         {"Shadow Buffer", Type::String},
                         {"Fog Zmin|Zmax", Type::Vec2, 500, 0, 1000},
                         {"Fog Power", Type::Float, 3, 1, 100},
                         {"Fog Col", Type::ColorRGB, 0},
                         {"Fog Mask", Type::Enum, 3, 0, 0, "None|RGB|A|RGBA"},
                         {"_Separator_", Type::Separator},
                         {"Import Color", Type::Enum, 0, 0, 0, "No|Copy"},
                         {"Import Depth", Type::Enum, 0, 0, 0, "No|Copy"},
                         {"Export Color", Type::Enum, 1, 0, 0, "Copy|Add|Max|Alpha"},
                         {"Export Depth", Type::Enum, 0, 0, 0, "No|Copy"},
                         {"Clear OnStart", Type::Bool},
                         {"_Separator_", Type::Separator},
                         {"Debug Color", Type::Bool},
                         {"Debug Alpha", Type::Bool},
                         {"Debug Glow", Type::Bool},
                         {"Debug Depth", Type::Bool},
                         {"Debug Brush", Type::Bool}});
    const FxClassInfo& info = *fxVectorDisplay::GetClassInfo();
    EXPECT_EQ(info.className, "fxVectorDisplay");
    // Compares addresses: the parent has to be the very record that fxBase hands out, not an equal
    // copy.
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.group, "Vector");
    EXPECT_EQ(info.editorColor, 0xff5ceaf4u);
    // Presentation is a set of flags, so only this bit is tested and others may be set beside it.
    EXPECT_TRUE(info.FindAttribute("Shadow Bias")->presentation & FxPresentation_InlineLayout);
    EXPECT_TRUE(info.FindAttribute("Shadow Fall")->presentation & FxPresentation_InlineLayout);
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxVectorDisplay"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 20);
}

TEST(fxVectorDisplay, SavedValuesLoadBackTheSame) {
    // Every attribute of the table except the separators appears here with a value that differs
    // from its default, so a property lost on the way cannot be hidden by the default taking its
    // place. The fractions, such as 0.0625 and 0.75, are exact in binary, which keeps rounding out
    // of the comparison. Vectors and colours name a single component, which leaves the others at
    // their defaults.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxVectorDisplay", "Properties": {
        "Decay Camera": true, "Decay Steps": 4, "Decay Ramp": 0.5, "Decay Initial": 0.75, "Decay Final": 0.25,
        "Thickness Min|Max.y": 5, "Thickness Factor": 1.5, "Color Intensity": 0.5, "Color Brightness": 0,
        "Color Gamma": 2, "Color Black.a": 0.5, "Dot Tex": "Blur", "Dot DepthOp": 2, "Dot ColorOp": 6,
        "Line Tex": "Tex_Var.b", "Line DepthOp": 0, "Line ColorOp": 1, "Triangle Culling": false,
        "Triangle DepthOp": 1, "Triangle ColorOp": 5, "Projection Plan.w": 2, "Ambient Col.g": 0.5,
        "Light Col.b": 0.25, "Light Dir.x": 1, "Light Diffuse": 0.5, "Light Specular": 0.25, "Light Shadow ": 1,
        "Mapping Factor Uv .z": 2, "Mapping Factor Mat.x": 3, "Shadow Bias.y": 0.0625, "Shadow Fall.x": 0.5,
        "Shadow PosDist.w": 20, "Shadow Buffer": "ShadowMap", "Fog Zmin|Zmax.x": 10, "Fog Power": 7,
        "Fog Col.r": 1, "Fog Mask": 2, "Import Color": 1, "Import Depth": 1, "Export Color": 3, "Export Depth": 1,
        "Clear OnStart": true, "Debug Color": true, "Debug Alpha": true, "Debug Glow": true, "Debug Depth": true,
        "Debug Brush": true}})");
}
