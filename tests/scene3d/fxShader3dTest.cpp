// The 3D shader effect without GL (its models load through a GPU side that
// does nothing): its attributes, the mapping items, the mesh attributes a
// model brings, and drivers that follow them through a reload.
#include "nimbar/scene3d/fxShader3d.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "scene3d/QuietGltfGpu.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using effect_checks::MakeEffect;

namespace {

// Throws std::bad_cast if the effect is of another class, which ends the test before any field is
// read.
fxShader3d& As3d(const std::unique_ptr<fxBase>& effect) { return dynamic_cast<fxShader3d&>(*effect); }

// The leaf names of the "Meshes/" children, in order.
std::vector<std::string> MeshAttributes(const fxShader3d& effect) {
    // Reads the instance's own classInfo, since each effect carries the mesh attributes of its own
    // model. The group itself is declared by the class, so it is found even when no model is
    // loaded and the list is empty.
    std::vector<std::string> names;
    for (const auto& child : effect.classInfo->FindGroup("Meshes")->children) names.push_back(child->leafName);
    return names;
}

// The text in `more` is pasted right behind the model's value, so it must be empty or begin with a
// comma. Neither argument is escaped for JSON.
std::string Shader3dWithModel(const std::string& file, const std::string& more = "") {
    return R"({"Class": "fxShader3d", "Properties": {"!Gltf": ")" + file + "\"" + more + "}}";
}

} // namespace

TEST(fxShader3d, Row18DeclaresTheModelItsTransformTheMeshGroupAndASeparator) {
    using Type = FxAttributeType;
    // This is the class's shared record, not an instance's, so "Meshes/" is listed without any
    // mesh below it.
    const FxClassInfo& info = *FxRegistry::GetInstance().FindClass("fxShader3d");
    EXPECT_EQ(&info, fxShader3d::GetClassInfo());
    EXPECT_EQ(info.classIndex, 18);
    EXPECT_EQ(info.parent->className, "fxShader");
    EXPECT_EQ(info.group, "3d");
    EXPECT_EQ(info.editorColor, 0xff30aaf7u);
    // Mesh attributes depend on the loaded model, so two effects of this class can have different
    // lists.
    EXPECT_TRUE(info.perInstanceAttributes);
    effect_checks::ExpectOwnAttributes(info, {{"!Gltf", Type::File},
                                              {"Transform", Type::Transform3D, 0.0f, -200.0f, 200.0f},
                                              {"Meshes/", Type::Group},
                                              {"_Separator_", Type::Separator}});
    // The leaf name drops the leading "!", while saved properties use the full name "!Gltf".
    EXPECT_EQ(info.attributes[0]->leafName, "Gltf");
    EXPECT_EQ(info.attributes[0]->fileFilter, ".glb");
}

TEST(fxShader3d, MappingItemsAreTheMaterialTexturesUnchangedAndEverySlot) {
    const char* const* labels = fxShader3d::GetMappingLabels();
    // An ASSERT, because the loops below read the table up to index 8 + 24 = 32.
    ASSERT_EQ(fxShader3d::kMappingCount, 33);
    const char* const expected[] = {"Primitive AO+R+M", "Primitive AO", "Primitive Emissive", "Primitive Roughness",
                                    "Primitive Metallic", "Primitive Normals", "Primitive Albedo", "Unchanged"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(labels[i], expected[i]);
    // The slot items follow the eight fixed ones, so Tex0 is at index 8. An attribute stores the
    // index minus 7: "Primitive Albedo" (6) is -1, "Unchanged" (7) is 0 and "Mapped to Tex0" (8)
    // is 1.
    for (int slot = 0; slot < 25; ++slot) EXPECT_EQ(labels[8 + slot], "Mapped to Tex" + std::to_string(slot));
    // Compares the pointers, not the texts: a second call must return the same table.
    EXPECT_EQ(fxShader3d::GetMappingLabels(), labels) << "one table for the process";
}

TEST(fxShader3d, AModelGivesEachMeshItsSwitchTransformAndEightMappings) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(Shader3dWithModel("gltf/two-meshes.glb"));
    fxShader3d& effect = As3d(made);
    EXPECT_EQ(MeshAttributes(effect), (std::vector<std::string>{"Left", "Right"}));
    const FxAttribute& right = *effect.classInfo->FindGroup("Meshes")->children[1];
    EXPECT_EQ(right.type, FxAttributeType::Bool);
    // One transform and eight mappings; the indexing below relies on this count.
    ASSERT_EQ(right.children.size(), 9u);
    EXPECT_EQ(right.children[0]->fullName, "Meshes/Right.tr");
    EXPECT_EQ(right.children[0]->type, FxAttributeType::Transform3D);
    for (int unit = 0; unit < 8; ++unit) {
        // Child 0 is the transform, so the mapping of unit n is child n + 1.
        const FxAttribute& tex = *right.children[static_cast<size_t>(unit + 1)];
        EXPECT_EQ(tex.fullName, "Meshes/Right.tex" + std::to_string(unit));
        EXPECT_EQ(tex.type, FxAttributeType::Enum);
        EXPECT_EQ(tex.enumCount, 33);
        // With 33 items starting at -7 the stored values run from -7 to 25, and 0 means unchanged.
        EXPECT_EQ(tex.enumBase, -7);
        // Compares addresses: the attribute must read and write directly in the slot of mesh 1,
        // not in a copy or in another mesh's slot.
        EXPECT_EQ(&tex.ValueIn<int32_t>(&effect), &effect.meshSlots[1].textureMap[unit]);
    }
    EXPECT_EQ(&right.ValueIn<bool>(&effect), &effect.meshSlots[1].draw);
}

TEST(fxShader3d, SavesLoadsAndSavesTheSameWithMeshAttributes) {
    QuietGltfGpuScope quiet;
    // The values cover a switch, a transform part and mappings on either side of 0; 25 is the
    // highest item, "Mapped to Tex24".
    effect_checks::ExpectSaveLoadSaveFixpoint(Shader3dWithModel("gltf/two-meshes.glb", R"(, "Meshes/Left": false,
        "Meshes/Right.tex0": -1, "Meshes/Right.tex7": 25, "Meshes/Right.tr.Pos.x": 5, "Transform.Scale.y": 2)"));
}

TEST(fxShader3d, AReloadKeepsMeshesWhoseNamesStayAndStartsTheOthersAfresh) {
    QuietGltfGpuScope quiet;
    // Both meshes get values that differ from the defaults, so a kept slot can be told from a
    // fresh one after the reload.
    std::unique_ptr<fxBase> made = MakeEffect(Shader3dWithModel("gltf/two-meshes.glb",
        R"(, "Meshes/Left.tex3": 4, "Meshes/Right": false, "Meshes/Right.tex3": 5)"));
    fxShader3d& effect = As3d(made);
    effect.modelFile = "gltf/two-meshes-renamed.glb";
    effect.LoadModel();
    EXPECT_EQ(MeshAttributes(effect), (std::vector<std::string>{"Left", "Other"}));
    EXPECT_EQ(effect.meshSlots[0].textureMap[3], 4) << "kept";
    // Slot 1 belonged to "Right", switched off and with unit 3 at 5. "Other" takes the same index
    // but must inherit neither value, because slots are kept by name and not by position.
    EXPECT_TRUE(effect.meshSlots[1].draw) << "made again: switched on";
    EXPECT_EQ(effect.meshSlots[1].textureMap[3], 0) << "made again: unchanged";
}

TEST(fxShader3d, AModelThatDoesNotLoadLogsOnceAndLeavesNoMeshAttributes) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(Shader3dWithModel("gltf/two-meshes.glb"));
    fxShader3d& effect = As3d(made);
    // The second pass starts with no mesh attributes left, so a failed load is also tried on an
    // effect that is already empty.
    for (const char* file : {"gltf/missing.glb", ""}) {
        SCOPED_TRACE(file);
        // Cleared for each file, so the count covers this one load.
        Log::Get().Clear();
        effect.modelFile = file;
        effect.LoadModel();
        // The searched text includes the line end, so the file name must match in full.
        EXPECT_EQ(CountOf(Log::Get().GetText(), std::string("[fxShader3d] failed to load glb file ") + file + "\n"), 1);
        EXPECT_TRUE(MeshAttributes(effect).empty());
    }
}

TEST(fxShader3d, DriversFollowTheirAttributeThroughAReloadOrGoWithIt) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(Shader3dWithModel("gltf/two-meshes.glb",
        R"(, "_apAttribDrivers": [{"_eType": 2, "_attribName": "Meshes/Left.tex0", "_fMin": -1, "_fMax": -1},
                                  {"_eType": 2, "_attribName": "Meshes/Right.tex1", "_fMin": 3, "_fMax": 3}])"));
    fxShader3d& effect = As3d(made);
    // Both drivers must have found their mesh attributes, which exist only because the model is
    // loaded while the effect is made.
    ASSERT_EQ(effect.drivers.size(), 2u);
    // The names swap places: both attributes are made again, "Left" now for mesh 1.
    effect.modelFile = "gltf/two-meshes-swapped.glb";
    effect.LoadModel();
    ASSERT_EQ(effect.drivers.size(), 2u);
    // Applied after the reload: with equal limits the drivers write the constants -1 and 3, so the
    // slots show where each driver now points.
    effect.ApplyDrivers();
    EXPECT_EQ(effect.meshSlots[1].textureMap[0], -1) << "the driver of Left writes where Left is now";
    // "Right" is mesh 0 in the swapped file, so its driver writes there.
    EXPECT_EQ(effect.meshSlots[0].textureMap[1], 3);
    // A model without "Right": its driver goes, with a log line.
    Log::Get().Clear();
    effect.modelFile = "gltf/two-meshes-renamed.glb";
    effect.LoadModel();
    // An ASSERT, because the next line reads the remaining driver.
    ASSERT_EQ(effect.drivers.size(), 1u);
    EXPECT_EQ(effect.drivers[0]->_attribName, "Meshes/Left.tex0");
    EXPECT_EQ(CountOf(Log::Get().GetText(), "the driver of Meshes/Right.tex1 is dropped, its attribute is gone"), 1);
    effect.ApplyDrivers();
    // "Left" is mesh 0 again in this file, so its driver has moved back from slot 1 to slot 0.
    EXPECT_EQ(effect.meshSlots[0].textureMap[0], -1);
}

TEST(fxShader3d, MeshesOfOneNameShareTheNameAndAValueReachesTheFirst) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(Shader3dWithModel("gltf/same-names.glb", R"(, "Meshes/Twin.tex0": -1)"));
    fxShader3d& effect = As3d(made);
    EXPECT_EQ(MeshAttributes(effect), (std::vector<std::string>{"Twin", "Twin"}));
    // The value is looked up by full name, which both meshes share, and the first match takes it;
    // the second stays at 0, unchanged.
    EXPECT_EQ(effect.meshSlots[0].textureMap[0], -1);
    EXPECT_EQ(effect.meshSlots[1].textureMap[0], 0);
}
