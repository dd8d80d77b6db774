// The OBJ effect without GL (its camera model loads through a GPU side that
// does nothing): attributes, what a start loads and what the meshes put on a
// display handed in.
#include "nimbar/scene3d/fxObjLoader.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "render/buffer/CountingDisplay.h"
#include "scene3d/QuietGltfGpu.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// The cast to a reference throws std::bad_cast when the factory made another class, so the test
// fails at once instead of reading foreign fields.
fxObjLoader& AsObj(const std::unique_ptr<fxBase>& effect) { return dynamic_cast<fxObjLoader&>(*effect); }

// The triangles the effect's meshes put on a display of their own.
std::vector<VectorTriangle> Drawn(const fxObjLoader& effect) {
    // The display is new for each call, so the result holds the triangles of this one draw and
    // nothing from earlier ones.
    VectorDisplay display;
    display.drawList.Allocate(VectorDisplay::kInitialListCapacity);
    effect.model.DrawPolygons(display);
    // The triangles are copied out because the display and its list end with this function.
    return {display.drawList.triangles.begin(), display.drawList.triangles.end()};
}

// The comparison is exact, which holds for the values used here (0 and 1 have exact floats). With
// no triangles nothing is compared, so a count has to be checked separately.
void ExpectEveryVertex(const std::vector<VectorTriangle>& triangles, const glm::vec3& color, float thickness) {
    for (const VectorTriangle& t : triangles)
        for (const VectorVertex& v : t.v) {
            EXPECT_EQ(v.color, color);
            EXPECT_EQ(v.thickness, thickness);
        }
}

} // namespace

TEST(fxObjLoader, DeclaresItsFileThicknessAndColour) {
    ExpectOwnAttributes(*fxObjLoader::DeclareAttributes(), {{"OBJ", Type::File},
                                                             {"Thickness", Type::Float, 1, 0, 2},
                                                             {"Color", Type::ColorRGB, 1}});
    const FxClassInfo& info = *fxObjLoader::GetClassInfo();
    EXPECT_EQ(info.group, "3d");
    EXPECT_EQ(info.editorColor, 0xff1c3b5au);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.FindAttribute("OBJ")->fileFilter, ".obj");
    EXPECT_EQ(info.FindAttribute("OBJ")->defaultFolder, "mesh/");
    // Compares addresses: the registry must hand out the very record that GetClassInfo returns,
    // not an equal copy.
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxObjLoader"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 29);
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxObjLoader"})");
    // The JSON names no properties, so this is the path a new effect starts with.
    EXPECT_EQ(AsObj(effect).objFile, "meshes/3zOvezScene.obj");
    // "Color.g" is left out on purpose: a partly given colour must also come through saving and
    // loading unchanged.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxObjLoader", "Properties": {
        "OBJ": "meshes/other.obj", "Thickness": 0.5, "Color.r": 0.25, "Color.b": 0}})");
}

TEST(fxObjLoader, TheDefaultSceneIsDrawnWhiteOneUnitThickWithItsCameraModelLoaded) {
    // Declared before the effect and therefore destroyed after it, so the camera model is still
    // released through the quiet GPU side. The other tests keep the same order.
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxObjLoader"})");
    // State 1 is the start, which reads the file and fills the meshes; the checks below need it
    // first.
    effect->SetState(1);
    const fxObjLoader& obj = AsObj(effect);
    // An ASSERT, because the lines below index both meshes.
    ASSERT_EQ(obj.model.meshes.size(), 2u);
    EXPECT_EQ(obj.model.meshes[0].name, "Floor");
    EXPECT_EQ(obj.model.meshes[0].material.name, "Ground");
    EXPECT_EQ(obj.model.meshes[1].name, "Pyramid");
    EXPECT_EQ(obj.model.meshes[1].material.name, "Stone");
    EXPECT_TRUE(obj.cameraModel.IsLoaded()) << "loaded, never drawn";
    const std::vector<VectorTriangle> triangles = Drawn(obj);
    // Each quad gives two triangles: the floor 2 * 2 = 4, the pyramid 2 for its base plus 4 sides
    // = 6, together 10.
    EXPECT_EQ(triangles.size(), 4u + 6u) << "two floor quads; the pyramid's base quad and four sides";
    ExpectEveryVertex(triangles, {1, 1, 1}, 1.0f);
    effect->SetState(0);
}

TEST(fxObjLoader, AQuadIsDrawnAsTwoTrianglesSharingItsFirstCorner) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxObjLoader"})");
    effect->SetState(1);
    const std::vector<VectorTriangle> triangles = Drawn(AsObj(effect));
    ASSERT_GE(triangles.size(), 2u);
    // The floor's first face: (-20, 0, 20), (0, 0, 20), (0, 0, -20), (-20, 0, -20).
    EXPECT_EQ(triangles[0].v[0].position, glm::vec3(-20, 0, 20));
    EXPECT_EQ(triangles[0].v[1].position, glm::vec3(0, 0, 20));
    EXPECT_EQ(triangles[0].v[2].position, glm::vec3(0, 0, -20));
    // The face is split as a fan from its first corner: corners 0, 1, 2 and then 0, 2, 3. The
    // diagonal between corners 0 and 2 is thus the last edge of the first triangle and the first
    // edge of the second.
    EXPECT_EQ(triangles[1].v[0].position, glm::vec3(-20, 0, 20));
    EXPECT_EQ(triangles[1].v[1].position, glm::vec3(0, 0, -20));
    EXPECT_EQ(triangles[1].v[2].position, glm::vec3(-20, 0, -20));
    // The shared diagonal is hidden from both sides.
    EXPECT_TRUE(triangles[0].v[2].flags & PTF_TRIANGLE_DISCARDLINE);
    // The flag sits on the vertex where the diagonal begins in each triangle's own order: v[2] in
    // the first, v[0] in the second.
    EXPECT_TRUE(triangles[1].v[0].flags & PTF_TRIANGLE_DISCARDLINE);
    effect->SetState(0);
}

TEST(fxObjLoader, ADrivenColourShowsOnlyAfterARestart) {
    QuietGltfGpuScope quiet;
    // A driver whose minimum equals its maximum writes a constant, so green and blue become 0
    // while red keeps its default 1.
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxObjLoader", "Properties": {"_apAttribDrivers": [
        {"_eType": 2, "_attribName": "Color.g", "_fMin": 0, "_fMax": 0},
        {"_eType": 2, "_attribName": "Color.b", "_fMin": 0, "_fMax": 0}]}})");
    effect->SetState(1);
    effect->ApplyDrivers();
    EXPECT_EQ(AsObj(effect).color, glm::vec3(1, 0, 0));
    // The field is already red, but the vertices got their colour at the start and stay white.
    ExpectEveryVertex(Drawn(AsObj(effect)), {1, 1, 1}, 1.0f);
    effect->SetState(0);
    // The new start builds the vertices from the field, which still holds the driven value; the
    // drivers are not applied again in between.
    effect->SetState(1);
    ExpectEveryVertex(Drawn(AsObj(effect)), {1, 0, 0}, 1.0f);
    effect->SetState(0);
}

TEST(fxObjLoader, EachMeshAsksForTheDisplayWhichIsMadeOnce) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxObjLoader"})");
    effect->SetState(1);
    // Installed before the buffer makes its display, so that creation is counted; the buffer is
    // released before the uninstall below.
    CountingDisplay::Install();
    RenderBuffer buffer;
    int asks = 0;
    // This overload takes a function that supplies the display and calls it once per mesh. The
    // second call gets the display the first one made, hence two asks but one creation.
    AsObj(effect).model.DrawPolygons([&] {
        ++asks;
        return buffer.GetDisplay(0, true);
    });
    EXPECT_EQ(asks, 2) << "two meshes";
    EXPECT_EQ(CountingDisplay::counts.created, 1);
    buffer.Release();
    CountingDisplay::Uninstall();
    effect->SetState(0);
}

TEST(fxObjLoader, AStartThatCannotReadTheFileKeepsTheMeshesOfTheLastOne) {
    QuietGltfGpuScope quiet;
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxObjLoader"})");
    fxObjLoader& obj = AsObj(effect);
    effect->SetState(1);
    const size_t drawn = Drawn(obj).size();
    effect->SetState(0);
    // Each pass is a full start and stop, so the meshes must outlast several failed starts in a
    // row, not just one.
    for (const char* file : {"meshes/missing.obj", "meshes/3zOvezScene.mtl", ""}) {
        SCOPED_TRACE(file);
        obj.objFile = file;
        // Blue serves as a marker: had the failed start rebuilt the meshes or recoloured them, the
        // vertices would no longer be white.
        obj.color = {0, 0, 1};
        effect->SetState(1);
        EXPECT_EQ(Drawn(obj).size(), drawn);
        ExpectEveryVertex(Drawn(obj), {1, 1, 1}, 1.0f);
        effect->SetState(0);
    }
    // A first start without a readable file draws nothing.
    std::unique_ptr<fxBase> fresh = MakeEffect(R"({"Class": "fxObjLoader", "Properties": {"OBJ": "meshes/missing.obj"}})");
    // This effect has no earlier meshes to fall back on, so the failed start leaves its model
    // empty.
    fresh->SetState(1);
    EXPECT_TRUE(Drawn(AsObj(fresh)).empty());
    fresh->SetState(0);
}
