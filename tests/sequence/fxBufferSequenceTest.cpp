// The buffered nested sequence without GL: its record, the buffer attributes
// it shares with fxBufferDisplay (all but "Unbind") after fxSequence's, and
// its saved form. It is played in fxBufferSequenceGlTest.cpp.
#include "nimbar/sequence/fxBufferSequence.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/fxBufferDisplay.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

constexpr const char* kSources = "Local|CopyFrom DefaultBuffer|CopyFrom PreviousBuffer";

} // namespace

TEST(fxBufferSequence, IsANestedSequenceWithTheBufferAttributesButUnbind) {
    FxClassInfo* record = fxBufferSequence::DeclareAttributes();
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxBufferSequence"), record);
    EXPECT_EQ(record->classIndex, 36);
    EXPECT_EQ(record->parent, fxSequence::GetClassInfo());
    ExpectOwnAttributes(*record, {{"ColorFormat", Type::Enum, 0, 0, 0, "default|uint8|float16|float32"},
                                  {"SizePixel", Type::Vec2, 0, 0, 2000},
                                  {"SizeUnit", Type::Vec2, 1, 0, 1},
                                  {"Camera", Type::Enum, 0, 0, 0, kSources},
                                  {"Stencil", Type::Enum, 0, 0, 0, kSources},
                                  {"Depth", Type::Enum, 0, 0, 0, kSources},
                                  {"Color", Type::Enum, 0, 0, 0, kSources},
                                  {"BackColor", Type::ColorRGBA, 0},
                                  {"LodViewport", Type::Float, 1, 0, 1},
                                  {"LodModuloFade", Type::Bool, 0},
                                  {"InterpColor", Type::Bool, 1},
                                  {"ShadowMap", Type::Bool, 0},
                                  {"KeepRatio", Type::Bool, 1},
                                  {"RepeatUV", Type::Bool, 1},
                                  {"Clear", Type::Bool, 0},
                                  {"Debug/BufferColor", Type::Bool, 0},
                                  {"Debug/BufferAlpha", Type::Bool, 0},
                                  {"Debug/BufferDepth", Type::Bool, 0},
                                  {"Debug/BufferSpeed", Type::Bool, 0},
                                  {"Vector/Enabled", Type::Bool, 0},
                                  {"Fluid/Enabled", Type::Bool, 0},
                                  {"Fluid/ColorResolution", Type::Float, 1, 0.01f, 1},
                                  {"Fluid/SimResolution", Type::Float, 0.125f, 0.01f, 1},
                                  {"Fluid/BloomResolution", Type::Float, 0.25f, 0, 1},
                                  {"Fluid/BloomIterations", Type::Int, 8, 0, 20},
                                  {"Fluid/SunrayResolution", Type::Float, 0.25f, 0, 1}});
    fxBufferSequence effect(record);
    EXPECT_EQ(effect.outputBuffer, effect.GetRenderBuffer()) << "the output buffer is the embedded one from the start";
    EXPECT_TRUE(effect.IsKindOf("fxSequence"));
    EXPECT_FALSE(effect.IsKindOf(fxBufferDisplay::kClassName));
    EXPECT_EQ(effect.nested.GetOwner(), &effect);
    EXPECT_TRUE(effect.classInfo->copy) << "per-instance records through fxSequence";
    EXPECT_NE(effect.classInfo->FindAttribute("TimeScale"), nullptr);
    EXPECT_EQ(effect.classInfo->FindAttribute("Unbind"), nullptr);
}

TEST(fxBufferSequence, SavedValuesLoadBackTheSame) {
    sequence_test::RegisterProbeClasses();
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferSequence", "Properties": {
        "Name": "Screen", "Sequence File": "nest/child.seq", "TimeScale": 0.25, "FrameSeek": 30,
        "ColorFormat": 1, "SizePixel.x": 128, "SizePixel.y": 64, "KeepRatio": false, "Clear": true,
        "BackColor.b": 0.75, "Debug/BufferDepth": true, "Vector/Enabled": true, "Fluid/BloomIterations": 4}})");
}
