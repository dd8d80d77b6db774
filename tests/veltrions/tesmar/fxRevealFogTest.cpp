// The reveal fog's class record without GL: a 3D shader effect with the two
// link attributes the production's class list adds, kept per effect.
#include "veltrions/tesmar/fxRevealFog/fxRevealFog.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/shader/fxShader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Completes the fog's class record and checks it, then makes effects from it and follows their
// values through loading and saving. The parent's attributes are declared and the two links added
// before a factory call, so that the effect made has them. Both tests edit the same record, which
// works in either order because adding the links again changes nothing.
FxClassInfo& FogRecord() {
    FxClassInfo* info = fxRevealFog::GetClassInfo();
    fxShader3d::DeclareAttributes();
    fxRevealFog::AddLinkAttributes(*info);
    return *info;
}

} // namespace

TEST(fxRevealFog, IsA3dShaderEffectWithTheTwoLinkAttributesAddedOnce) {
    FxClassInfo& info = FogRecord();
    fxRevealFog::AddLinkAttributes(info); // a second edit adds nothing
    EXPECT_EQ(info.parent, fxShader3d::GetClassInfo());
    EXPECT_EQ(info.editorColor, 0xff57494au);
    effect_checks::ExpectOwnAttributes(info, {{"Lights FxGLTFLoader", FxAttributeType::String},
                                              {"Lights MeshStart", FxAttributeType::Int, 3.0f}});
    std::unique_ptr<fxBase> made = info.factory(&info);
    // The effect must also reach what its two ancestors declare, looked up by full name through
    // its own class record.
    for (const FxClassInfo* record : {fxShader::GetClassInfo(), fxShader3d::GetClassInfo()})
        for (const auto& attribute : record->attributes)
            EXPECT_NE(made->classInfo->FindAttribute(attribute->fullName), nullptr) << attribute->fullName;
}

TEST(fxRevealFog, SavesItsLinkAmongTheEffectsOwnValuesAndReadsMeshStartThreeWhenUnset) {
    FxClassInfo& info = FogRecord();
    const std::string text =
        R"({"Class": "fxRevealFog", "Properties": {"Lights FxGLTFLoader": "Reveal", "Lights MeshStart": 5}})";
    effect_checks::ExpectSaveLoadSaveFixpoint(text, &info);
    std::unique_ptr<fxBase> set = info.factory(&info);
    // The first argument holds the plain properties, here none, and the lambda builds the dynamic
    // ones in place. Only the loader's name is given, so MeshStart has to come from its default.
    set->Load(Json::Value(Json::objectValue), [] {
        Json::Value dynamic;
        dynamic["Lights FxGLTFLoader"] = "Reveal";
        return dynamic;
    }());
    const Json::Value saved = effect_checks::SavedJson(*set);
    EXPECT_EQ(saved["PropertiesDynamic"]["Lights FxGLTFLoader"], "Reveal");
    // An unset link is still written out, with its default of 3, and among the dynamic values
    // instead of the plain ones.
    EXPECT_EQ(saved["PropertiesDynamic"]["Lights MeshStart"], 3);
    EXPECT_FALSE(saved["Properties"].isMember("Lights MeshStart"));
    auto& fog = dynamic_cast<fxRevealFog&>(*set);
    EXPECT_EQ(fog.meshStart, 3);
    EXPECT_EQ(fog.loaderName, "Reveal");
}
