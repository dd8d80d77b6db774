/*
 * Checks the buffer effect as data, without playing a timeline: what it declares, what it saves
 * and loads, and how a class derived from it behaves. The effects are made directly from the class
 * info or from JSON texts, and the values are read back from their fields or from the JSON saved
 * again. The video clip effect is included because it takes the same property keys but presents a
 * different buffer, so code that wants the buffer has to ask GetRenderBuffer.
 */
#include "nimbar/effects/buffers/fxBufferDisplay.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/FxRegistry.h"

#include <gtest/gtest.h>

using namespace effect_checks;

TEST(fxBufferDisplay, DeclaresItsAttributesInOrderWithDefaultsRangesAndItems) {
    ExpectOwnAttributes(*fxBufferDisplay::DeclareAttributes(), BufferAttributeRows(true));
    fxBufferDisplay effect(fxBufferDisplay::GetClassInfo());
    EXPECT_EQ(effect.outputBuffer, effect.GetRenderBuffer()) << "the output buffer is the embedded one from the start";
    EXPECT_FLOAT_EQ(effect.output.settings.backColor.a, 1.0f);
}

TEST(fxBufferDisplay, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferDisplay", "Properties": {
        "Name": "Blur", "ColorFormat": 2, "SizePixel.x": 256, "SizePixel.y": 128, "SizeUnit.y": 0.5,
        "Camera": 1, "Stencil": 2, "Depth": 1, "Color": 2, "BackColor.g": 0.5, "LodViewport": 0.25,
        "LodModuloFade": true, "InterpColor": false, "ShadowMap": true, "KeepRatio": false, "RepeatUV": false,
        "Clear": true, "Debug/BufferSpeed": true, "Unbind": true, "Vector/Enabled": true, "Fluid/Enabled": true,
        "Fluid/ColorResolution": 0.5, "Fluid/BloomIterations": 3, "Fluid/SunrayResolution": 0.75}})");
    // An integer stays an integer.
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxBufferDisplay", "Properties": {"Fluid/BloomIterations": 8}})");
    ASSERT_NE(effect, nullptr);
    // A number turned into a float on loading could still save the same way each time, so its JSON
    // type is checked separately.
    EXPECT_TRUE(SavedJson(*effect)["Properties"]["Fluid/BloomIterations"].isInt());
}

TEST(fxBufferDisplay, AVideoClipEffectLoadsItsBufferKeysIntoABufferEffect) {
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxBufferVideo", "Properties": {
        "Name": "Clip", "SizePixel.x": 320, "Clear": true, "Unbind": true, "Fluid/SunrayResolution": 0.5}})");
    ASSERT_NE(effect, nullptr);
    // The cast goes through the base pointer that the factory returns, so it tests the real class
    // and not the name in the JSON.
    auto* buffer = dynamic_cast<fxBufferDisplay*>(effect.get());
    ASSERT_NE(buffer, nullptr) << "the video clip effect is a buffer effect";
    EXPECT_EQ(effect->classInfo->className, "fxBufferVideo");
    EXPECT_FLOAT_EQ(buffer->output.settings.sizePixel.x, 320.0f);
    EXPECT_EQ(buffer->output.settings.clear, 1);
    EXPECT_EQ(buffer->Unbind, 1);
    EXPECT_FLOAT_EQ(buffer->output.fluidSetup.sunrayResolution, 0.5f);
    EXPECT_NE(buffer->outputBuffer, &buffer->output.buffer) << "it offers buffers of its own";
    // The call goes through the base class and must still give the derived effect's choice.
    EXPECT_EQ(buffer->GetRenderBuffer(), buffer->outputBuffer) << "the buffer it presents, not the base's";
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferVideo", "Properties": {"Name": "Clip", "SizeUnit.x": 0.5}})");
}
