// The reveal scene effect without GL (models load through a GPU side that
// does nothing): its class record and the mesh-name rules, through a reload.
#include "veltrions/tesmar/fxRevealTesmar/fxRevealTesmar.h"

#include "effects/EffectClassChecks.h"
#include "scene3d/QuietGltfGpu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Type = FxAttributeType;

// Loads models through a GPU side that does nothing and checks what the effect sets up from mesh
// names: the poster list, the shadow flags, the screen pictures and the two TV meshes. The effect
// comes from the class record's factory, and Load sets the path before ReloadModel reads it. The
// helpers return pointers into the loaded tree, so they hold only until the next load.
std::unique_ptr<fxBase> MakeReveal() {
    FxClassInfo* info = fxRevealTesmar::DeclareAttributes();
    return info->factory(info);
}

GltfMesh* FindMesh(fxRevealTesmar& effect, const std::string& name) {
    for (const auto& mesh : effect.model.tree.meshes)
        if (mesh->name == name) return mesh.get();
    return nullptr;
}

Texture* Albedo(GltfMesh* mesh) {
    // Looks at the first primitive alone. A missing mesh, one without primitives and one without a
    // material all give null, so callers can pass FindMesh's result straight in.
    if (!mesh || mesh->primitives.empty() || !mesh->primitives[0]->material) return nullptr;
    return mesh->primitives[0]->material->textures[GltfTextureRole_Albedo];
}

void Load(fxRevealTesmar& effect, const char* path) {
    effect.modelPath = path;
    effect.ReloadModel();
    // ASSERT_TRUE returns from this helper and not from the test that called it, so the test runs
    // on after a failed load.
    ASSERT_TRUE(effect.model.IsLoaded()) << path;
}

} // namespace

TEST(fxRevealTesmar, IsAGltfLoaderWithItsCopiesLightsScreensAndPosterAttributes) {
    const FxClassInfo& info = *fxRevealTesmar::DeclareAttributes();
    EXPECT_EQ(info.parent, fxGLTFLoader::GetClassInfo());
    EXPECT_EQ(info.editorColor, 0xff57494au);
    effect_checks::ExpectOwnAttributes(info, {{"MeshCount", Type::Int, 1.0f},
                                              {"MeshStart", Type::Int, 0.0f},
                                              {"DuplicatedLight y offset", Type::Float, 0.0f},
                                              {"Duplicate lights", Type::Bool, 1.0f},
                                              {"Lights scale", Type::Float, 0.05f, 0.01f, 1.0f},
                                              {"TV Screen 0", Type::Texture},
                                              {"TV Screen 1", Type::Texture},
                                              {"TV Screen 2", Type::Texture},
                                              {"TV Cross", Type::Texture},
                                              {"Laptop", Type::Texture},
                                              {"Poster dec", Type::Float, 0.03f, 0.0f, 0.1f},
                                              {"fDistShadowHigh", Type::Float, 10.0f, 4.0f, 50.0f},
                                              {"fDistShadowMid", Type::Float, 20.0f, 4.0f, 100.0f}});
    // Attributes 5 to 9 are the five pictures, from "TV Screen 0" to "Laptop", in the order of the
    // list above.
    for (size_t i = 5; i <= 9; ++i) EXPECT_EQ(info.attributes[i]->fileFilter, ".png|.jpg|.hdr");
    // The loader's groups make every effect's attribute tree its own.
    std::unique_ptr<fxBase> a = MakeReveal();
    std::unique_ptr<fxBase> b = MakeReveal();
    EXPECT_NE(a->classInfo, &info);
    EXPECT_NE(a->classInfo, b->classInfo);
    EXPECT_NE(a->classInfo->FindAttribute("MeshCount"), b->classInfo->FindAttribute("MeshCount"));
}

TEST(fxRevealTesmar, FixesUpItsModelByMeshNameAndKeepsNothingOfAModelLoadedBefore) {
    // Declared before the effect and so destroyed after it, which keeps the quiet GPU side in
    // place while the effect lets go of its model.
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> made = MakeReveal();
    auto& effect = dynamic_cast<fxRevealTesmar&>(*made);
    // The second round loads the room after a model with none of its names, so the rules are also
    // checked on an effect that has been used before.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        Load(effect, "gltf/reveal-room.glb");
        GltfMesh* posterA = FindMesh(effect, "poster_a");
        GltfMesh* posterB = FindMesh(effect, "poster_b");
        GltfMesh* poster = FindMesh(effect, "Poster");
        ASSERT_TRUE(posterA && posterB && poster);
        // A list that was only added to would hold four posters in the second round.
        ASSERT_EQ(effect.posters.size(), 2u) << "each load makes the list anew";
        EXPECT_EQ(effect.posters[0].mesh, posterA);
        // The direction has length 1, since 0.36 + 0.64 = 1, so Poster dec is the distance moved
        // per copy. Its w of 0 keeps it a direction and not a point.
        EXPECT_EQ(effect.posters[0].direction, glm::vec4(0.0f, 0.6f, 0.8f, 0.0f));
        EXPECT_EQ(effect.posters[1].mesh, posterB);
        EXPECT_EQ(effect.posters[1].direction, glm::vec4(0.0f)) << "no normals: a poster that does not move";
        EXPECT_FALSE(posterA->castShadow);
        EXPECT_FALSE(posterB->castShadow);
        EXPECT_TRUE(poster->castShadow) << "the prefix is case-sensitive";
        // The material points at the effect's own texture slot, so the test compares addresses.
        // Slot 4 is "Laptop", the last of the five pictures.
        EXPECT_EQ(Albedo(FindMesh(effect, "laptop_screen_old")), &effect.screens[4]) << "over its own picture";
        EXPECT_EQ(Albedo(FindMesh(effect, "TV_screen.000")), &effect.screens[0]);
        GltfMesh* tvScreen = FindMesh(effect, "TV_screen.002");
        // Checked first because a null picture would also differ from screens[2] and let the next
        // line pass.
        ASSERT_NE(Albedo(tvScreen), nullptr);
        EXPECT_NE(Albedo(tvScreen), &effect.screens[2]) << "its own picture stays";
        EXPECT_EQ(effect.tvScreenMesh, tvScreen);
        EXPECT_EQ(effect.tvMesh, FindMesh(effect, "TV.002"));
        EXPECT_EQ(Albedo(poster), nullptr);
        // A mesh without primitives has no material to put a picture on, and the name rule must
        // get past it. The loader may also leave such a mesh out, hence the condition.
        if (GltfMesh* empty = FindMesh(effect, "cross_screen_empty")) {
            EXPECT_TRUE(empty->primitives.empty());
        }
        EXPECT_EQ(effect.model.document, nullptr) << "the file's data is released after the rules";
        // A model with none of the names leaves no entry and no reference behind.
        Load(effect, "gltf/two-meshes.glb");
        EXPECT_TRUE(effect.posters.empty());
        // Both are plain pointers into the tree, so a value kept from the room would point at a
        // mesh that the reload has replaced.
        EXPECT_EQ(effect.tvScreenMesh, nullptr);
        EXPECT_EQ(effect.tvMesh, nullptr);
    }
}
