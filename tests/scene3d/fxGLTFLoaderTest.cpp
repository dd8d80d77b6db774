// The glTF loader effect without GL (models load through a GPU side that
// does nothing): its attribute table, the groups a model brings and their
// save-load-save fixpoint, and the placement order of its meshes and lights
// with the mirrors and shears of files.
#include "nimbar/scene3d/fxGLTFLoader.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/scene3d/GltfNodeTransform.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "scene3d/QuietGltfGpu.h"
#include "support/CountOf.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using effect_checks::MakeEffect;

namespace {

// Drives the loader effect from JSON text and checks both ends of its data path: the attribute
// nodes and parameter structs a model file brings, and the model tree and light block those
// parameters are written into. The tests that load a model install the quiet GPU side, build the
// effect from text, edit parameters or reload, and call the Update...Attributes methods before
// they look at the tree. The transform tests work on matrices alone and check composing,
// decomposing and the kept file placement against an order written out independently with glm.
fxGLTFLoader& AsLoader(const std::unique_ptr<fxBase>& effect) { return dynamic_cast<fxGLTFLoader&>(*effect); }

// The extra properties are spliced in right after the file's closing quote, so a non-empty text
// must begin with a comma: "a.glb" with ', "Exposure": 0.5' gives {"!GLTF": "a.glb", "Exposure":
// 0.5}. Nothing is escaped.
std::string LoaderWithModel(const std::string& file, const std::string& more = "") {
    return R"({"Class": "fxGLTFLoader", "Properties": {"!GLTF": ")" + file + "\"" + more + "}}";
}

// Takes the group name without the slash that ends it in the attribute table, and the group must
// exist because the result of FindGroup is used unchecked. Names come back in node order, which
// the tests compare as well.
std::vector<std::string> Leaves(const fxGLTFLoader& effect, const char* group) {
    std::vector<std::string> names;
    for (const auto& child : effect.classInfo->FindGroup(group)->children) names.push_back(child->leafName);
    return names;
}

// T(position) Rz Ry Rx S(scale) T(-pivot), written out from glm's rotations.
glm::mat4 NodeOrder(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale,
                    const glm::vec3& pivot) {
    // Factors are appended on the right, so a point meets them in reverse: first minus the pivot,
    // then scale, x, y and z rotation, and the position last.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = m * glm::rotate(glm::mat4(1.0f), glm::radians(degrees.z), {0, 0, 1});
    m = m * glm::rotate(glm::mat4(1.0f), glm::radians(degrees.y), {0, 1, 0});
    m = m * glm::rotate(glm::mat4(1.0f), glm::radians(degrees.x), {1, 0, 0});
    // The pivot is not added back afterwards, so the pivot point itself lands on the position:
    // with pivot (0.25, 0.5, -1) and position (1, -2, 3) it ends at (1, -2, 3) whatever the
    // rotation and scale.
    return glm::translate(glm::scale(m, scale), -pivot);
}

// The largest absolute difference of two entries at the same place. It is not relative, so a
// tolerance has to suit the size of the numbers compared.
float LargestDifference(const glm::mat4& a, const glm::mat4& b) {
    float d = 0.0f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) d = std::max(d, std::fabs(a[c][r] - b[c][r]));
    return d;
}

} // namespace

// The order is part of the contract here: the checks after the table reach attributes by index,
// and the shadow group as the last one.
TEST(fxGLTFLoader, DeclaresItsSwitchesMapsAndGroupsInOrder) {
    using Type = FxAttributeType;
    const FxClassInfo& info = *FxRegistry::GetInstance().FindClass("fxGLTFLoader");
    EXPECT_EQ(&info, fxGLTFLoader::GetClassInfo());
    EXPECT_EQ(info.classIndex, 30);
    effect_checks::ExpectOwnAttributes(
        info, {{"!GLTF", Type::File},
               {"HDR Map", Type::File},
               {"Exposure", Type::Float, 1.0f, 0.0f, 1.0f},
               {"Env intensity", Type::Float, 1.0f, 0.0f, 1.0f},
               {"EnvMap", Type::Texture},
               {"irradianceMap", Type::Texture},
               {"specular_prefilter_map", Type::Texture},
               {"BRDF integration map", Type::Texture},
               {"BRDF integration map ref", Type::Texture},
               {"Specular", Type::Bool, 1.0f},
               {"Shadows", Type::Bool, 0.0f},
               {"Shadow bias", Type::Float, 0.15f, 0.0f, 1.0f},
               {"Shadow samples", Type::Int, 20.0f, 5.0f, 40.0f},
               {"Attenuation function", Type::Int, 2.0f, 0.0f, 5.0f},
               {"Tone mapping", Type::Bool, 0.0f},
               {"Gamma power", Type::Float, 1.0f},
               {"Soften roughness", Type::Bool, 1.0f},
               {"Directx to OpenGL normalMap", Type::Bool, 0.0f},
               {"Env specular weight", Type::Float, 1.0f},
               {"DebugMode", Type::Enum, 0.0f, 0.0f, 0.0f,
                "NO_DEBUG|DEBUG_VERTEX_COLOR|DEBUG_GEOMETRY_NORMAL|DEBUG_NORMALS|DEBUG_TANGENTS|DEBUG_BITANGENTS|"
                "DEBUG_TEXCOORD|DEBUG_NORMAL_TEX|DEBUG_AO|DEBUG_EMISSIVE|DEBUG_DIFFUSE|DEBUG_METALLIC_ROUGHNESS|"
                "DEBUG_METALLIC|DEBUG_ROUGHNESS|DEBUG_DIFFUSE_IBL|DEBUG_SPECULAR_IBL"},
               {"Model.Meshes/", Type::Group},
               {"Model.Lights/", Type::Group},
               {"Model.Materials/", Type::Group},
               {"Model.ShadowTextures/", Type::Group}});
    EXPECT_EQ(info.attributes[0]->fileFilter, ".glb");
    EXPECT_EQ(info.attributes[1]->fileFilter, ".hdr");
    // Indices 4 to 8 are the five texture attributes, from "EnvMap" to "BRDF integration map ref".
    for (size_t i = 4; i <= 8; ++i) EXPECT_EQ(info.attributes[i]->fileFilter, ".png|.jpg|.hdr");
    // The two shadow nodes are part of the class's own table, present before an effect or a model
    // exists.
    const auto& shadows = info.attributes.back()->children;
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_EQ(shadows[0]->fullName, "Model.ShadowTextures/Shadow 01");
    EXPECT_EQ(shadows[1]->fullName, "Model.ShadowTextures/Shadow 02");
    // The factory wants a mutable class info, hence the cast. No properties are applied to this
    // sample, so the checks below see the member defaults, including a model path that is set but
    // not loaded.
    std::unique_ptr<fxBase> made = info.factory(const_cast<FxClassInfo*>(&info));
    fxGLTFLoader& sample = AsLoader(made);
    EXPECT_EQ(sample.modelPath, "mesh/point_light_test.glb");
    EXPECT_EQ(sample.shader.brdfReference.params.fileName, "img/Textures/lut_ggx.png");
    // Equal addresses show that the attribute resolves to the effect's own shader member, so a
    // value set through it reaches the shader without a copy step.
    EXPECT_EQ(&shadows[1]->ValueIn<Texture>(&sample), &sample.shader.shadowMaps[1]);
    EXPECT_TRUE(sample.model.tree.meshes.empty()) << "nothing loads without \"!GLTF\" applied";
}

TEST(fxGLTFLoader, ComposesInTheNodeOrderAndReadsFileMatricesBackForIt) {
    // Mixed signs and angles beyond 90 degrees expose a swapped axis order or a wrong sign, which
    // single-axis rows alone would let through. The last row has y at 89, close to the 90 where
    // the x and z turns become indistinguishable.
    const struct {
        glm::vec3 degrees;
    } rotations[] = {
        {{30, 0, 0}}, {{0, -50, 0}}, {{0, 0, 120}},                         // one axis
        {{30, 40, 0}}, {{0, 25, -160}}, {{-70, 0, 15}},                     // two axes
        {{30, 40, 50}}, {{-120, 60, 170}}, {{10, -80, -35}}, {{5, 89, 7}}, // three axes
    };
    for (const auto& row : rotations) {
        SCOPED_TRACE(testing::Message() << row.degrees.x << " " << row.degrees.y << " " << row.degrees.z);
        rvTransform3D t;
        t.position = {1, -2, 3};
        t.rotation = row.degrees;
        t.scale = {1.5f, 0.5f, 2.0f};
        t.pivot = {0.25f, 0.5f, -1.0f};
        // Compose reads the fields and writes t.matrix; all four fields are non-trivial here, so
        // leaving one out or misplacing it shows.
        GltfNodeTransform::Compose(t);
        const glm::mat4 expected = NodeOrder(t.position, t.rotation, t.scale, t.pivot);
        EXPECT_LT(LargestDifference(t.matrix, expected), 1e-5f);
        // A file's matrix (unit scale, no pivot) read back composes to itself.
        const glm::mat4 file = NodeOrder({4, 5, -6}, row.degrees, glm::vec3(1.0f), glm::vec3(0.0f));
        rvTransform3D read;
        GltfNodeTransform::Decompose(read, file);
        // Copied before Compose overwrites read.matrix. The exact comparison below shows that
        // Decompose stores the file's matrix bit for bit, while the composed one may differ by
        // rounding.
        const glm::mat4 kept = read.matrix;
        GltfNodeTransform::Compose(read);
        // Matrices are compared rather than angles, since different angle triples can describe the
        // same rotation.
        EXPECT_LT(LargestDifference(read.matrix, file), 1e-5f);
        EXPECT_EQ(kept, file);
        // Packs scale and position into the columns of a matrix so that one call compares both:
        // unit scale and (4, 5, -6) are expected.
        EXPECT_LT(LargestDifference(glm::mat4(glm::vec4(read.scale, 0.0f), glm::vec4(read.position, 0.0f),
                                              glm::vec4(0.0f), glm::vec4(0.0f)),
                                    glm::mat4(glm::vec4(1, 1, 1, 0), glm::vec4(4, 5, -6, 0), glm::vec4(0.0f),
                                              glm::vec4(0.0f))),
                  1e-5f);
    }
}

// A mirror can also be written as a negative scale on another axis plus a half turn: -1 in x
// equals -1 in y turned by 180 degrees about z. The expected fields therefore pin which reading
// Decompose picks, not just that the product is right.
TEST(fxGLTFLoader, ReadsAMirrorAsANegativeScaleAndKeepsAShearBesideTheFields) {
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), {0, 0, 1});
    // Turned 45 degrees and then scaled by (1, 3, 1), the x axis becomes (0.7071, 2.1213, 0):
    // length sqrt(5) = 2.236 and angle atan(3) = 71.565 degrees. The y axis becomes (-0.7071,
    // 2.1213, 0), whose part at right angles to x is 3 / 2.236 = 1.3416. These are the fields of
    // the sheared rows; the part along x is left to the shear.
    const glm::mat4 slanted = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), {0, 0, 1});
    const struct {
        const char* name;
        glm::mat4 file;
        glm::vec3 scale, degrees; // what the fields read
        bool sheared;
    } rows[] = {
        {"mirrored in x", glm::scale(glm::mat4(1.0f), {-1, 1, 1}), {-1, 1, 1}, {0, 0, 0}, false},
        {"mirrored in z", glm::scale(glm::mat4(1.0f), {1, 1, -1}), {1, 1, -1}, {0, 0, 0}, false},
        {"mirrored, turned, moved", glm::translate(glm::mat4(1.0f), {1, 2, 3}) * turned *
                                        glm::scale(glm::mat4(1.0f), {-2, 1, 1}), {-2, 1, 1}, {0, 0, 30}, false},
        {"turned under a parent scaled (1, 3, 1)", glm::scale(glm::mat4(1.0f), {1, 3, 1}) * slanted,
         {2.2360680f, 1.3416408f, 1}, {0, 0, 71.565051f}, true},
        {"that, mirrored", glm::scale(glm::mat4(1.0f), {1, 3, -1}) * slanted,
         {2.2360680f, 1.3416408f, -1}, {0, 0, 71.565051f}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rvTransform3D t;
        // The fields cannot hold a shear, so it comes back as a separate matrix that belongs on
        // the right of the composed one, as the product check below uses it.
        const glm::mat4 shear = GltfNodeTransform::Decompose(t, row.file);
        EXPECT_LT(LargestDifference(glm::mat4(glm::vec4(t.scale, 0), glm::vec4(t.rotation, 0), glm::vec4(0), glm::vec4(0)),
                                    glm::mat4(glm::vec4(row.scale, 0), glm::vec4(row.degrees, 0), glm::vec4(0), glm::vec4(0))),
                  1e-4f);
        // Above 1e-3 counts as a real shear, so rounding noise in the plain rows does not. In the
        // sheared rows the y column of the shear has 0.8 in x: the part of y along x, 4 / 2.236 =
        // 1.789, divided by the x scale 2.236.
        EXPECT_EQ(LargestDifference(shear, glm::mat4(1.0f)) > 1e-3f, row.sheared);
        GltfNodeTransform::Compose(t);
        EXPECT_LT(LargestDifference(t.matrix * shear, row.file), 1e-5f);
        // The placement kept: the file's matrix itself, and moved with its mirror and shear.
        GltfFilePlacement placement;
        // Read has to come before Compose, as it gives the placement the file matrix to keep. With
        // the fields untouched the result must equal that matrix exactly, not merely within
        // rounding.
        placement.Read(t, row.file);
        placement.Compose(t);
        EXPECT_EQ(t.matrix, row.file);
        // Position is the outermost factor, so adding 10 to x must equal a translation put in
        // front of the whole file matrix, mirror and shear included.
        t.position.x += 10.0f;
        placement.Compose(t);
        EXPECT_LT(LargestDifference(t.matrix, glm::translate(glm::mat4(1.0f), {10, 0, 0}) * row.file), 1e-5f);
    }
}

TEST(fxGLTFLoader, AModelBringsItsMeshesLightsAndMaterialsAsGroups) {
    // Declared before the effect because the model loads inside MakeEffect. Locals are destroyed
    // in reverse order, so the quiet GPU side is also still current when the effect goes.
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(LoaderWithModel("gltf/two-meshes.glb"));
    fxGLTFLoader& effect = AsLoader(made);
    EXPECT_EQ(Leaves(effect, "Model.Meshes"), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(Leaves(effect, "Model.Lights"), (std::vector<std::string>{"KeyLight", "FillLight"}));
    EXPECT_EQ(Leaves(effect, "Model.Materials"), (std::vector<std::string>{"Red", "Green"}));
    const FxAttribute& right = *effect.classInfo->FindGroup("Model.Meshes")->children[1];
    std::vector<std::string> names;
    for (const auto& child : right.children) names.push_back(child->fullName);
    EXPECT_EQ(names, (std::vector<std::string>{"Model.Meshes/Right.localValue", "Model.Meshes/Right.matrix",
                                               "Model.Meshes/Right.material0", "Model.Meshes/Right.useVertexColors0",
                                               "Model.Meshes/Right.castShadow0", "Model.Meshes/Right.UvDec0"}));
    EXPECT_EQ(effect.meshParams[1].materialName, "Green");
    const FxAttribute& key = *effect.classInfo->FindGroup("Model.Lights")->children[0];
    // The counts are asserted, not expected, because the following lines index into the children;
    // a short list ends the test here.
    ASSERT_EQ(key.children.size(), 8u);
    EXPECT_EQ(key.children[2]->fullName, "Model.Lights/KeyLight.type");
    EXPECT_EQ(effect_checks::JoinedItems(*key.children[2]), "Directional|Point|Spot|Tube|Rectangular|Sphere");
    // The light's node is itself a bool attribute bound to the enabled flag, which is why a saved
    // "Model.Lights/Sun": false, with no member name, turns a light off.
    EXPECT_EQ(&key.ValueIn<bool>(&effect), &effect.lightParams[0].enabled);
    const FxAttribute& red = *effect.classInfo->FindGroup("Model.Materials")->children[0];
    ASSERT_EQ(red.children.size(), 14u);
    EXPECT_EQ(red.children.back()->fullName, "Model.Materials/Red.texORM");
    EXPECT_EQ(red.children.back()->type, FxAttributeType::TextureRef);
    // The light block: the model's lights in slots 0 and 1, the rest off.
    EXPECT_EQ(std::string(effect.shader.lights[0]._mName), "KeyLight");
    for (size_t slot = 2; slot < effect.shader.lights.size(); ++slot) EXPECT_EQ(effect.shader.lights[slot].bEnabled, 0);
}

// Mixes values on the group items themselves, such as "Model.Meshes/Left", with values on nodes
// below them. Those nodes are generated from the model, so the second load has to bring them back
// before the values have a place to go.
TEST(fxGLTFLoader, SavesLoadsAndSavesTheSameWithGeneratedGroups) {
    QuietGltfGpuScope quiet;
    effect_checks::ExpectSaveLoadSaveFixpoint(LoaderWithModel("gltf/two-meshes.glb", R"(, "Exposure": 0.5,
        "Shadows": true, "Shadow samples": 7, "DebugMode": 3, "Model.Meshes/Left": false,
        "Model.Meshes/Right.matrix.Pos.x": 5, "Model.Meshes/Right.localValue": true,
        "Model.Lights/KeyLight.range": 12, "Model.Lights/FillLight.genShadows": false,
        "Model.Lights/KeyLight.type": 1, "Model.Materials/Red.metallic": 0.75)"));
}

TEST(fxGLTFLoader, WrittenBackValuesReachTheModelAndFileMatricesComposeUnchanged) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(LoaderWithModel("gltf/lights.glb", R"(, "Model.Lights/Lamp.range": 7,
        "Model.Lights/Sun": false, "Model.Meshes/Lamp.matrix.Pos.y": 3)"));
    fxGLTFLoader& effect = AsLoader(made);
    // Copies taken before the write-back, which writes the lights' matrices from the decomposed
    // fields. They are the reference for the last check, where no light's placement was edited.
    std::vector<glm::mat4> fileLights;
    for (const SceneLight& light : effect.model.tree.lights) fileLights.push_back(light._mMatrix);
    ASSERT_EQ(fileLights.size(), 4u);
    // These three calls carry the effect's parameters into the model; the saved range, switch and
    // position are looked for in the tree afterwards.
    effect.UpdateMeshAttributes(false);
    effect.UpdateLightAttributes(false);
    effect.UpdateMaterialAttributes(false);
    EXPECT_FLOAT_EQ(effect.model.tree.lights[0].range, 7.0f);
    EXPECT_EQ(effect.model.tree.lights[1].bEnabled, 0);
    EXPECT_FLOAT_EQ(effect.model.tree.meshes[0]->modelMatrix[3].y, 3.0f);
    for (size_t i = 0; i < fileLights.size(); ++i) EXPECT_LT(LargestDifference(effect.model.tree.lights[i]._mMatrix, fileLights[i]), 1e-5f);
}

TEST(fxGLTFLoader, MirroredAndShearedFileMatricesComeBackWholeAndMoveWithTheirFields) {
    QuietGltfGpuScope quiet;
    for (const char* file : {"gltf/mirrored.glb", "gltf/sheared.glb"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<fxBase> made = MakeEffect(LoaderWithModel(file));
        fxGLTFLoader& effect = AsLoader(made);
        ASSERT_EQ(effect.model.tree.meshes.size(), 1u);
        GltfMesh& mesh = *effect.model.tree.meshes[0];
        // A copy, not a reference: the update writes to mesh.modelMatrix, and both comparisons
        // need the matrix as it was loaded.
        const glm::mat4 read = mesh.modelMatrix;
        effect.UpdateMeshAttributes(false);
        // Exact on purpose: unedited fields must give back the file's matrix itself, so repeated
        // frames cannot drift. After the edit below, rounding is allowed for.
        EXPECT_EQ(mesh.modelMatrix, read);
        // A driver or an edit moves it as it stands.
        effect.meshParams[0].transform.position.y += 5.0f;
        effect.UpdateMeshAttributes(false);
        EXPECT_LT(LargestDifference(mesh.modelMatrix, glm::translate(glm::mat4(1.0f), {0, 5, 0}) * read), 1e-5f);
    }
}

// A driver is tied to its attribute by name, not by mesh index. The reloads test this twice: first
// the same names in swapped places, then one of the names missing.
TEST(fxGLTFLoader, DriversFollowTheirAttributeThroughARebuildOrGoWithIt) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeEffect(LoaderWithModel("gltf/two-meshes.glb",
        R"(, "_apAttribDrivers": [{"_eType": 2, "_attribName": "Model.Meshes/Left.UvDec0.x", "_fMin": 0.5, "_fMax": 0.5},
                                  {"_eType": 2, "_attribName": "Model.Meshes/Right.UvDec0.y", "_fMin": 0.25, "_fMax": 0.25}])"));
    fxGLTFLoader& effect = AsLoader(made);
    ASSERT_EQ(effect.drivers.size(), 2u);
    effect.modelPath = "gltf/two-meshes-swapped.glb";
    effect.ReloadModel();
    ASSERT_EQ(effect.drivers.size(), 2u);
    effect.ApplyDrivers();
    // Equal minimum and maximum leave each driver one possible value, so the result does not
    // depend on time. Left moved from index 0 to 1 with the swapped file, and its 0.5 has to
    // follow it there.
    EXPECT_FLOAT_EQ(effect.meshParams[1].uvOffset.x, 0.5f) << "the driver of Left writes where Left is now";
    EXPECT_FLOAT_EQ(effect.meshParams[0].uvOffset.y, 0.25f);
    // Emptied so that the count below covers the messages of the second reload alone.
    Log::Get().Clear();
    effect.modelPath = "gltf/two-meshes-renamed.glb";
    effect.ReloadModel();
    // Left's driver survives, while Right's has no attribute to write to any more and is removed
    // with one log message.
    ASSERT_EQ(effect.drivers.size(), 1u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "the driver of Model.Meshes/Right.UvDec0.y is dropped, its attribute is gone"),
              1);
}

TEST(fxGLTFLoader, ATimelineReadOnlyToBeLookedAtLoadsNoModel) {
    QuietGltfGpuScope quiet;
    // Wraps the effect in the smallest timeline the parser needs here: one track with one item,
    // whose "FX" holds the effect's JSON. The tail closes the item, the item list, the track, the
    // track list and the root.
    const std::string text = R"({"Tracks": [{"Items": [{"FrameStart": 0, "FrameEnd": 60, "FX": )" +
                             LoaderWithModel("gltf/two-meshes.glb") + "}]}]}";
    Json::Value json;
    ASSERT_TRUE(JsonRead::Parse(text, json));
    // The same text is parsed both ways, so the two meshes of the initialised run prove that the
    // empty tree of the other is due to the flag and not to a bad file or property.
    for (const bool initialise : {false, true}) {
        SCOPED_TRACE(initialise);
        Sequence sequence(0);
        sequence.Parse(json, initialise, false);
        ASSERT_EQ(sequence.tracks.size(), 1u);
        // The effect object exists in both runs; the flag decides whether its model is loaded.
        const fxGLTFLoader& effect = dynamic_cast<const fxGLTFLoader&>(*sequence.tracks[0]->items[0].effect);
        EXPECT_EQ(effect.model.tree.meshes.size(), initialise ? 2u : 0u);
    }
}

// The saved key spells the mesh "!Bang" while its node's leaf name is "Bang". Both spellings have
// to lead to the same node, or the saved value would be lost or the node replaced.
TEST(fxGLTFLoader, AnItemNamedWithABangKeepsItsNodeAndItsValuesReachIt) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made =
        MakeEffect(LoaderWithModel("gltf/bang-names.glb", R"(, "Model.Meshes/!Bang": false)"));
    fxGLTFLoader& effect = AsLoader(made);
    EXPECT_EQ(Leaves(effect, "Model.Meshes"), (std::vector<std::string>{"Bang", "Right"}));
    // Kept as a bare address for an identity check: if the update rebuilt the group, the name
    // would still match but the node would be another object.
    const FxAttribute* node = effect.classInfo->FindGroup("Model.Meshes")->children[0].get();
    effect.UpdateMeshAttributes(false);
    EXPECT_EQ(effect.classInfo->FindGroup("Model.Meshes")->children[0].get(), node) << "not made anew";
    // The saved false has travelled from the key with the bang, through the node without it, into
    // the mesh.
    EXPECT_FALSE(effect.model.tree.meshes[0]->visible);
}
