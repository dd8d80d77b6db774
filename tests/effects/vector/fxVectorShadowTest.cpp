/*
 * Checks the shadow effect's declared links, its class record and its behaviour when nothing can
 * be linked, all without GL. The effect refers to its buffer, display and shader by name, and
 * these strings are what gets saved. They are looked up at the start of playing, so the last test
 * sets the names first and calls OnStartDemo before OnUpdate.
 */
#include "nimbar/effects/vector/fxVectorShadow.h"

#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

TEST(fxVectorShadow, DeclaresItsLinksWithTheirTooltips) {
    ExpectOwnAttributes(*fxVectorShadow::DeclareAttributes(), {{"Vector Buffer", Type::String},
                                                                {"Vector Display", Type::String},
                                                                {"Clear", Type::Bool, 1},
                                                                {"Shader", Type::String},
                                                                {"ShaderVarMat", Type::String}});
    const FxClassInfo& info = *fxVectorShadow::GetClassInfo();
    EXPECT_EQ(info.FindAttribute("Vector Buffer")->tooltip,
              "DisplayBuffer destination where the shadow will be render in the depth buffer");
    EXPECT_EQ(info.FindAttribute("Vector Display")->tooltip, "VectorDisplay source where the shadow params are set");
    // An attribute without help text has an empty tooltip.
    EXPECT_EQ(info.FindAttribute("Clear")->tooltip, "");
    EXPECT_EQ(info.FindAttribute("Shader")->tooltip, "fxShader which need the shadow matrix");
    EXPECT_EQ(info.FindAttribute("ShaderVarMat")->tooltip,
              "Shader variable name which will receive the shadow ortho matrix");
    EXPECT_EQ(info.group, "Vector");
    EXPECT_EQ(info.editorColor, 0xff5ceaf4u);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxVectorShadow"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 38);
}

TEST(fxVectorShadow, SavedValuesLoadBackTheSame) {
    // "Clear" is false because true is the default, so a lost value would show.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxVectorShadow", "Properties": {
        "Vector Buffer": "Scene", "Vector Display": "Display", "Clear": false, "Shader": "Ground",
        "ShaderVarMat": "uLightMatrix"}})");
}

TEST(fxVectorShadow, WithoutATimelineResolvesNothingAndDrawsNothing) {
    // Built straight from the declared attributes, so no timeline is ever attached.
    std::unique_ptr<fxBase> effect = fxVectorShadow::CreateInstance(fxVectorShadow::DeclareAttributes());
    auto& shadow = dynamic_cast<fxVectorShadow&>(*effect);
    shadow.VectorBuffer = "Scene";
    shadow.VectorDisplayName = "Display";
    shadow.OnStartDemo();
    // Both names are set, so null here means that the lookup itself gave up for lack of a
    // timeline.
    EXPECT_EQ(shadow.bufferEffect.Get(), nullptr);
    EXPECT_EQ(shadow.displayEffect.Get(), nullptr);
    shadow.OnUpdate(); // "Default" has no display: nothing, no GL
}
