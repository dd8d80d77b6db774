// The buffer control effects' records, attributes and saved form, and their
// partner searches where there is no timeline.
#include "effects/EffectClassChecks.h"
#include "nimbar/effects/buffers/fxBufferClear.h"
#include "nimbar/effects/buffers/fxBufferDefault.h"
#include "nimbar/effects/buffers/fxBufferStencil.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/effects/camera/fxCameraReference.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

// The seven attributes are separate switches for each colour channel, depth and stencil, plus one
// colour that supplies the values.
TEST(fxBufferClear, DeclaresItsSwitchesAndColourAndSavesThem) {
    ExpectOwnAttributes(*fxBufferClear::DeclareAttributes(),
                        {{"ColorR", Type::Bool}, {"ColorG", Type::Bool}, {"ColorB", Type::Bool}, {"Alpha", Type::Bool},
                         {"Depth", Type::Bool}, {"Stencil", Type::Bool}, {"Color", Type::ColorRGBA, 0}});
    // Gives some switches and only two components of the colour, so given and omitted values are
    // saved together. 0.5 and 0.25 are exact in binary, so no rounding can alter them on the way
    // through text.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferClear", "Properties": {
        "ColorG": true, "Alpha": true, "Stencil": true, "Color.a": 0.5, "Color.r": 0.25}})");
}

// The labels of an enum are one string split by bars, and their order gives the numbers: 0 binds a
// specific buffer, 1 goes back to the previous one. Reordering them would change what a saved
// "Mode": 1 means.
TEST(fxBufferDefault, DeclaresItsModeAndPartnerAndSavesThem) {
    ExpectOwnAttributes(*fxBufferDefault::DeclareAttributes(),
                        {{"Debug Color", Type::Bool},
                         {"Debug Alpha", Type::Bool},
                         {"Debug Depth", Type::Bool},
                         {"Mode", Type::Enum, 0, 0, 0, "Bind to specific buffer...|Unbind to previous buffer of..."},
                         {"FxBufferDisplay", Type::String}});
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferDefault", "Properties": {
        "Debug Alpha": true, "Mode": 1, "FxBufferDisplay": "Blur"}})");
}

TEST(fxBufferStencil, DeclaresItsRangesAndSavesThem) {
    ExpectOwnAttributes(*fxBufferStencil::DeclareAttributes(), {{"Debug In", Type::Bool},
                                                                {"Debug Out", Type::Bool},
                                                                {"Clear", Type::Bool},
                                                                {"KeepWriting", Type::Bool},
                                                                {"WriteRange/Enabled", Type::Bool},
                                                                {"WriteRange/Colori", Type::ColorRGBA, 1},
                                                                {"WriteRange/Colorf", Type::ColorRGBA, 0},
                                                                {"WriteRange/Depthi", Type::Float, 1, 0, 1},
                                                                {"WriteRange/Depthf", Type::Float, 0, 0, 1}});
    // The depth ends given here, 0 and 0.5, differ from the 1 and 0 listed above, so a value lost
    // on the way would not be hidden by an equal default.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferStencil", "Properties": {
        "Clear": true, "KeepWriting": true, "WriteRange/Enabled": true, "WriteRange/Colori.g": 0.5,
        "WriteRange/Depthi": 0, "WriteRange/Depthf": 0.5}})");
}

TEST(fxCameraReference, DeclaresItsCameraNameAndSavesIt) {
    // The record comes from the registry here, so the test also needs the class to be registered
    // under this name.
    const FxClassInfo& info = *FxRegistry::GetInstance().FindClass("fxCameraReference");
    ExpectOwnAttributes(info, {{"FxCamera", Type::String}});
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxCameraReference", "Properties": {"FxCamera": "Main Camera"}})");
    // The camera is saved as well, because its Name is what a reference's FxCamera has to match.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxCamera", "Properties": {"Name": "Main Camera", "FadeIn": 3}})");
}

// An effect without a timeline (a reference's copy) looks for its partner
// and finds nothing.
TEST(fxCameraReference, FindsNothingWithoutATimeline) {
    FxRegistry& registry = FxRegistry::GetInstance();
    // The factory takes the class record that the new effect is to carry, hence the same lookup
    // twice.
    auto reference = registry.FindClass("fxCameraReference")->factory(registry.FindClass("fxCameraReference"));
    auto& cameraReference = dynamic_cast<fxCameraReference&>(*reference);
    // Both effects get a name to look for, so that the search is not skipped for want of one.
    cameraReference.FxCamera = "Main Camera";
    fxBufferDefault bufferDefault(fxBufferDefault::DeclareAttributes());
    bufferDefault.FxBufferDisplay = "Blur";
    // The casts give the two unrelated classes one pointer type, which the braced list needs for
    // its elements.
    for (fxBase* effect : {static_cast<fxBase*>(&cameraReference), static_cast<fxBase*>(&bufferDefault)}) {
        SCOPED_TRACE(effect->classInfo->className);
        ASSERT_EQ(effect->sequence, nullptr);
        // SetState returns the state reached: a partner that cannot be found does not stop the
        // effect from entering state 1 or from going back to 0.
        EXPECT_EQ(effect->SetState(1), 1);
        EXPECT_EQ(effect->SetState(0), 0);
    }
    EXPECT_EQ(cameraReference.camera.Get(), nullptr);
    EXPECT_EQ(bufferDefault.partner.Get(), nullptr);
}
