/*
 * Checks the image effect's attributes without drawing: their declaration, a save and load round
 * trip, and names from older files. The tests are independent and need no fixture.
 */
#include "nimbar/effects/shader/fxImage.h"

#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

// A row gives name, type, default, minimum, maximum and the items of an enum. An enum is stored as
// its item's index, so the ColorBlend default of 1 means "Alpha*Copy"; inserting or reordering
// items would change what saved files mean. The order of the rows is checked too, separators
// included.
TEST(fxImage, DeclaresItsAttributesInOrderWithDefaultsRangesAndItems) {
    ExpectOwnAttributes(*fxImage::DeclareAttributes(),
                        {{"_Separator_", Type::Separator},
                         {"PNG File", Type::File},
                         {"FX Buffer", Type::String},
                         {"_Separator_", Type::Separator},
                         {"Alpha PNG File", Type::File},
                         {"Alpha FX Buffer", Type::String},
                         {"Alpha Channel", Type::Enum, 0, 0, 0, "Alpha|Red|Green|Blue"},
                         {"_Separator_", Type::Separator},
                         {"ImageMode", Type::Enum, 0, 0, 0, "Image 2d|Image 3d"},
                         {"2d/ScreenPos", Type::Vec2, 0, -2, 2},
                         {"2d/ScreenSize", Type::Float, 0.5f, 0.01f, 2},
                         {"2d/Fullscreen", Type::Bool},
                         {"3d/Transform", Type::Transform3D},
                         {"3d/DepthBuffer", Type::Bool},
                         {"3d/Culling", Type::Bool},
                         {"3d/Billboard", Type::Bool},
                         {"Uv/Partition", Type::IntVec2, 1, 1, 256},
                         {"Uv/Pos", Type::IntVec2, 0, 0, 255},
                         {"Uv/Size", Type::IntVec2, 1, 1, 255},
                         {"KeepRatioX", Type::Bool, 0},
                         {"KeepRatioY", Type::Bool, 1},
                         {"RepeatUV", Type::Bool, 0},
                         {"_Separator_", Type::Separator},
                         {"Intensity", Type::Float, 1, 0, 2},
                         {"ColorMul", Type::ColorRGBA, 1},
                         {"ColorAdd", Type::ColorRGBA, 0},
                         {"ColorBlend", Type::Enum, 1, 0, 0, "Copy|Alpha*Copy|Add|Max|Alpha*Add|Sub|Alpha*Sub"},
                         {"Stencil", Type::Bool},
                         {"Glow", Type::Bool},
                         {"GlowBrightness", Type::Float, 1, 0, 2}});
    const FxClassInfo& info = *fxImage::GetClassInfo();
    EXPECT_EQ(info.group, "2d");
    EXPECT_EQ(info.editorColor, 0xfff71ce6u);
    EXPECT_EQ(info.FindAttribute("PNG File")->fileFilter, ".png|.jpg");
}

// The values differ from the defaults listed above, such as ColorBlend 6 against 1 and KeepRatioY
// false against 1, so an attribute lost on the way shows up instead of being hidden by its
// default. Vectors are given by single components, such as "Uv/Partition.x".
TEST(fxImage, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxImage", "Properties": {
        "PNG File": "img/logo.png", "FX Buffer": "Blur", "Alpha PNG File": "img/mask.png",
        "Alpha FX Buffer": "Mask#Depth", "Alpha Channel": 2, "ImageMode": 1, "2d/ScreenPos.x": -0.5,
        "2d/ScreenSize": 1.5, "2d/Fullscreen": true, "3d/Transform.Pos.y": 2, "3d/DepthBuffer": true,
        "3d/Culling": true, "3d/Billboard": true, "Uv/Partition.x": 4, "Uv/Pos.y": 1, "Uv/Size.x": 2,
        "KeepRatioX": true, "KeepRatioY": false, "RepeatUV": true, "Intensity": 0.5, "ColorMul.g": 0.25,
        "ColorAdd.a": 0.5, "ColorBlend": 6, "Stencil": true, "Glow": true, "GlowBrightness": 2}})");
}

// These names lack the "2d/" prefix that the attributes carry now. The values again differ from
// the defaults: a name that was ignored would leave screenSize at 0.5 rather than 0.25.
TEST(fxImage, OlderScreenNamesLoadIntoTheirGroup) {
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxImage", "Properties": {
        "ScreenPos.x": 0.5, "ScreenSize": 0.25, "Fullscreen": true}})");
    ASSERT_NE(effect, nullptr);
    // The cast to a reference throws std::bad_cast if the JSON produced another class, which fails
    // the test.
    auto& image = dynamic_cast<fxImage&>(*effect);
    EXPECT_FLOAT_EQ(image.screenPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(image.screenSize, 0.25f);
    EXPECT_EQ(image.fullscreen, 1);
}
