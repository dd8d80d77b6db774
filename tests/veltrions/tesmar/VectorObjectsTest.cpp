// What the production's four vector objects share: class records made the
// same way, kept at their rows of the production's class table, attribute
// tables in their declared order, and files that load and save unchanged.
#include "veltrions/tesmar/ProductionClasses.h"
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"
#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"
#include "veltrions/tesmar/fxObjGlenz/fxObjGlenz.h"
#include "veltrions/tesmar/fxObjSprites/fxObjSprites.h"
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"
#include "veltrions/tesmar/fxObjVectrexCard/fxObjVectrexCard.h"
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "support/ChildChecks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// One row per vector object class, read by the record test and the class table test below. The
// attribute and reload tests don't use these rows, so a new class also needs its own list and its
// own saved text there.
struct ObjectClass {
    // Serves as the expected class name, as the key for the registry's lookup by name, and as the
    // label that tells which row failed.
    const char* name;
    // Only the function's address is stored, so building the table makes no class record; a test
    // gets the record when it calls this. Repeated calls have to return the same record, because
    // the class table test compares its address with the registered one.
    FxClassInfo* (*declare)();
    // Counted from zero, as it goes straight into at() on the registry's class list.
    int index;   // in the production's class table
    // True expects the effect's transform pointer to hold the address of its own "Transform"
    // value. False expects a null pointer and a matrix that is already composed.
    bool linked; // other effects follow it through its transform link
};

// The rows run from 44 to 50 without a gap, so a class registered ahead of them shifts all seven
// and the later indices must move with it. The two classes with false are the ones whose transform
// pointer stays null.
const ObjectClass kObjectClasses[] = {{"fxObjBoing", &fxObjBoing::DeclareAttributes, 44, true},
                                      {"fxObjGlenz", &fxObjGlenz::DeclareAttributes, 45, true},
                                      {"fxObjVumeter", &fxObjVumeter::DeclareAttributes, 46, true},
                                      {"fxObjVectrex", &fxObjVectrex::DeclareAttributes, 47, false},
                                      {"fxObjVectrexCard", &fxObjVectrexCard::DeclareAttributes, 48, false},
                                      {"fxObjSprites", &fxObjSprites::DeclareAttributes, 49, true},
                                      {"fxObjCubemap", &fxObjCubemap::DeclareAttributes, 50, true}};

} // namespace

// Works on the records alone: it calls each declare function and makes one effect through the
// record's factory. No frame is played, so what it reads from an effect is the state its
// construction left.
TEST(VectorObjects, RecordsAreVectorObjectsBelowTheEffectBaseWithTheirTransformLinkedUnlessTheyStandAlone) {
    for (const ObjectClass& c : kObjectClasses) {
        // Lasts until the end of this pass of the loop, so a failure names the class it belongs
        // to.
        SCOPED_TRACE(c.name);
        FxClassInfo& info = *c.declare();
        EXPECT_EQ(info.className, c.name);
        // Compares addresses, so the class must derive directly from the effect base; a class in
        // between would fail here.
        EXPECT_EQ(info.parent, fxBase::GetClassInfo());
        EXPECT_EQ(info.group, "");
        // One value is expected for all seven classes, so giving a single object its own colour
        // breaks this check.
        EXPECT_EQ(info.editorColor, 0xff57494au);
        EXPECT_FALSE(info.perInstanceAttributes);
        // The factory is handed the very record it belongs to, and the new effect must point back
        // to it. The unique_ptr owns the effect and deletes it at the end of the pass, on the
        // continue path as well.
        std::unique_ptr<fxBase> effect = info.factory(&info);
        // An assertion instead of an expectation because the effect is dereferenced next. It
        // leaves the whole test, so the classes after a failing one are not checked.
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->classInfo, &info);
        // The attribute is looked up in the class record, which describes it; the value itself
        // lies in the effect and is read through ValueIn.
        const FxAttribute* transform = info.FindAttribute("Transform");
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->type, Type::Transform3D);
        // Must stay a reference: the check below compares its address with the effect's transform
        // pointer, and a copy would have an address of its own.
        const rvTransform3D& own = transform->ValueIn<rvTransform3D>(effect.get());
        if (c.linked) {
            // Compares where the transform lies, not what it holds. A pointer to another transform
            // with equal values would fail, since it would not follow later changes to this
            // attribute.
            EXPECT_EQ(effect->transform, &own) << "other effects read the object's position through its transform link";
            continue;
        }
        EXPECT_EQ(effect->transform, nullptr);
        // With no update run before this, the matrix must already be a uniform scale of 0.01
        // without rotation or translation: 0.01, 0.01, 0.01, 1 on the diagonal and zeros
        // elsewhere. The comparison is exact, with no tolerance.
        EXPECT_EQ(own.matrix, glm::scale(glm::mat4(1.0f), glm::vec3(0.01f))) << "composed at construction";
    }
}

TEST(VectorObjects, TakeTheirRowsOfTheProductionsClassTable) {
    // Other tests of this process add classes to the one registry: the child
    // runs this binary afresh, with the engine's classes only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the classes registered there never reach this
    // process's registry. Failures noted in the child can't be reported as expectations here; the
    // exit code carries the result, and anything but 0 fails the test.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            FxRegistry& registry = FxRegistry::GetInstance();
            tesmar::RegisterProductionClasses(registry);
            for (const ObjectClass& c : kObjectClasses) {
                // Called after the registration, so the checks below prove that registering a
                // class and asking for its record lead to one and the same object.
                FxClassInfo* info = c.declare();
                // at() throws when the table is shorter than the index, so a missing row fails the
                // child instead of reading past the end.
                checks.Expect(registry.GetClasses().at(static_cast<size_t>(c.index)) == info, c.name);
                // The record keeps its own copy of its position, which has to agree with where it
                // really lies in the list.
                checks.Expect(info->classIndex == c.index, c.name);
                checks.Expect(registry.FindClass(c.name) == info, c.name);
            }
            checks.Exit();
        },
        testing::ExitedWithCode(0), "");
}

// Spells out each class's own attributes in full. A row gives name, type, default, minimum and
// maximum, then the choices of an enum; rows that stop early state no range. Order matters, so an
// attribute inserted in the middle must be inserted at the same place here.
TEST(VectorObjects, DeclareTheirAttributesInOrderWithDefaultsAndRanges) {
    // Shared by the seven lists, each of which starts with it.
    const AttributeRow transform = {"Transform", Type::Transform3D, 0, -200, 200};
    // The defaults and ranges of the two counts are repeated in the count table of
    // VectorObjectsGlTest.cpp and must change together. With 16 colours of 1 cell a circle has 16
    // cells, and BallTriangles gives 4 * 15 * 13 = 780 triangles.
    ExpectOwnAttributes(*fxObjBoing::DeclareAttributes(), {transform,
                                                           {"Radius", Type::Float, 1},
                                                           {"Boundciness", Type::Float, 1, 0, 1},
                                                           {"NbColorPerCircle", Type::Int, 16, 4, 32},
                                                           {"NbCellPerColor", Type::Int, 1, 1, 4},
                                                           {"Color0", Type::ColorRGBA, 1, 0, 1},
                                                           {"Color1", Type::ColorRGBA, 1, 0, 1},
                                                           {"FloorHeight", Type::Float, 0},
                                                           {"FloorDebug", Type::Bool, 0}});
    // Some names contain a space, which is part of the key in saved files: the reload test below
    // writes "ColorPoly0 In.a".
    ExpectOwnAttributes(*fxObjGlenz::DeclareAttributes(), {transform,
                                                           {"ColorPoly0 Out", Type::ColorRGBA, 0, 0, 1},
                                                           {"ColorPoly0 In", Type::ColorRGBA, 0, 0, 1},
                                                           {"ColorPoly1 Out", Type::ColorRGBA, 1, 0, 1},
                                                           {"ColorPoly1 In", Type::ColorRGBA, 1, 0, 1},
                                                           {"RadiusCube", Type::Float, 1},
                                                           {"RadiusPeak", Type::Float, 1},
                                                           {"WallPos", Type::Vec3, -100},
                                                           {"WallDebug", Type::Bool, 0}});
    // The GL test varies one count while the other keeps its default of 4, so changing a default
    // here changes its expected triangles: 12 * 4 * 4 = 192 at the defaults, 12 * 32 * 4 = 1536
    // with one count at its maximum.
    ExpectOwnAttributes(*fxObjVumeter::DeclareAttributes(), {transform,
                                                             {"Size", Type::Vec3, 1},
                                                             {"NbVumeterX", Type::Int, 4, 4, 32},
                                                             {"NbVumeterZ", Type::Int, 4, 4, 32},
                                                             {"SpaceBetween", Type::Float, 0.1f, 0, 1},
                                                             {"Color0", Type::ColorRGBA, 1, 0, 1},
                                                             {"Color1", Type::ColorRGBA, 1, 0, 1},
                                                             {"ColorBlack", Type::Bool, 1},
                                                             {"TimeScale", Type::Float, 1},
                                                             {"TimeStep", Type::Float, 0.1f},
                                                             {"PeriodsX", Type::Vec3, 1},
                                                             {"PeriodsZ", Type::Vec3, 1},
                                                             {"PhasesX", Type::Vec3, 0},
                                                             {"PhasesZ", Type::Vec3, 0},
                                                             {"HeightsX", Type::Vec3, 1},
                                                             {"HeightsZ", Type::Vec3, 1},
                                                             {"HeightPow", Type::Float, 1},
                                                             {"Debug", Type::Bool, 0}});
    // The count applies to three axes, so the triangles grow with its cube: 12 * 27 = 324 at the
    // default 3, and 12 * 4096 = 49152 at the maximum 16.
    ExpectOwnAttributes(*fxObjCubemap::DeclareAttributes(), {transform,
                                                             {"TransformCube", Type::Transform3D, 0, -200, 200},
                                                             {"Cubes", Type::Int, 3, 1, 16},
                                                             {"ColorOut", Type::ColorRGB, 0.1f, 0, 1},
                                                             {"ColorIn0", Type::ColorRGB, 0.5f, 0, 1},
                                                             {"ColorIn1", Type::ColorRGB, 1, 0, 1},
                                                             {"Size", Type::Vec3, 1},
                                                             {"Thickness", Type::Float, 0.3f, 0, 2},
                                                             {"Opened", Type::Float, 0, 0, 1},
                                                             {"ColorInRamp", Type::Float, 1}});
    // Separators share this one name, so only their place in the list tells them apart.
    const AttributeRow separator = {"_Separator_", Type::Separator};
    // The texture row states neither default nor range; its file filter is checked on its own at
    // the end of this test.
    ExpectOwnAttributes(*fxObjVectrex::DeclareAttributes(), {transform,
                                                             {"Thickness", Type::Float, 0.3f, 0, 2},
                                                             {"Color", Type::ColorRGB, 1, 0, 1},
                                                             {"Textured", Type::Bool, 1},
                                                             {"ScreenTexture", Type::Texture},
                                                             {"ScreenUVi", Type::Vec2, 0, 0, 1},
                                                             {"ScreenUVf", Type::Vec2, 1, 0, 1},
                                                             {"MirrorU", Type::Bool, 0},
                                                             {"MirrorV", Type::Bool, 0},
                                                             separator,
                                                             {"CubeTransform", Type::Transform3D, 0, -200, 200},
                                                             {"CubeThicknessIn", Type::Float, 0.1f, 0, 2},
                                                             {"CubeThicknessOut", Type::Float, 0.3f, 0, 2},
                                                             {"CubeScale", Type::Float, 0.1f},
                                                             {"CubeColorIn", Type::ColorRGBA, 1, 0, 1},
                                                             {"CubeColorOut", Type::ColorRGBA, 1, 0, 1}});
    // These four rows equal the first four of fxObjVectrex, but the two lists are checked
    // separately, so a change to one class does not carry over to the other.
    ExpectOwnAttributes(*fxObjVectrexCard::DeclareAttributes(), {transform,
                                                                 {"Thickness", Type::Float, 0.3f, 0, 2},
                                                                 {"Color", Type::ColorRGB, 1, 0, 1},
                                                                 {"Textured", Type::Bool, 1}});
    // The zeros after an enum's default only fill the range fields so that the choices can follow.
    // Files store a choice as a number, such as "Form": 2 below, so reordering the names between
    // the bars would change what saved files mean. "NbSprites", unlike the counts of the other
    // objects, may be 0.
    ExpectOwnAttributes(*fxObjSprites::DeclareAttributes(),
                        {transform,
                         {"Size", Type::Vec3, 1},
                         {"NbSprites", Type::Int, 1, 0, 1024},
                         {"AmplitudeScale", Type::Float, 1, 0, 1},
                         {"TimeScale", Type::Float, 1, 0, 1},
                         {"Form", Type::Enum, 0, 0, 0, "Dots|Sphere|Cylinder|Circular"},
                         {"Seed", Type::Int, 0},
                         {"Color", Type::ColorRGBA, 1, 0, 1},
                         {"Thickness", Type::Float, 0.5f, 0, 1},
                         separator,
                         {"Shadow", Type::Bool, 0},
                         {"ColorShadow", Type::ColorRGBA, 0, 0, 1},
                         separator,
                         {"SortBack", Type::Enum, 0, 0, 0, "None|Forward|Backward"},
                         {"DistBack", Type::Float, 0, 0, 1},
                         {"ColorBack", Type::ColorRGBA, 0.5f, 0, 1},
                         {"ThicknessBack", Type::Float, 1, 0, 1},
                         separator,
                         {"Driver1 X", Type::Float, 0},
                         {"Driver1 Y", Type::Float, 0},
                         {"Driver1 Z", Type::Float, 0},
                         {"Driver1 Step", Type::Float, 0.1f, 0, 1},
                         separator,
                         {"Driver2 X", Type::Float, 0},
                         {"Driver2 Y", Type::Float, 0},
                         {"Driver2 Z", Type::Float, 0},
                         {"Driver2 Step", Type::Float, 0.1f, 0, 1},
                         separator,
                         {"Debug", Type::Bool, 0}});
    // The rows above have no place for a file filter, so the attribute is fetched by name and the
    // filter compared directly, including the order of its extensions.
    const FxAttribute* screen = fxObjVectrex::DeclareAttributes()->FindAttribute("ScreenTexture");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->fileFilter, ".png|.jpg|.hdr");
}

// Covers the seven classes with one text each, mixing whole attributes with single components such
// as "Color1.g" or "Transform.Pos.y".
TEST(VectorObjects, ReloadTheirSavedFilesUnchanged) {
    // Runs in this process, not in a child: the loader needs the names only, so it doesn't matter
    // at which index the classes end up here.
    tesmar::RegisterProductionClasses(FxRegistry::GetInstance()); // the loader makes effects by name
    // The fractions are sums of powers of two, such as 0.375 = 3/8 and 0.015625 = 1/64, so a float
    // holds them exactly and they are written back with the same digits. A value like 0.3 would
    // come back as the nearest float, about 0.30000001. Values of the attributes listed above also
    // differ from their defaults, so one that was lost on loading could not pass as a default.
    for (const char* text : {
             R"({"Class": "fxObjBoing", "Properties": {"Radius": 2.5, "Boundciness": 0.5, "NbColorPerCircle": 8,
                 "NbCellPerColor": 2, "Color1.g": 0.5, "FloorHeight": -1, "FloorDebug": true, "Transform.Pos.y": 3}})",
             R"({"Class": "fxObjGlenz", "Properties": {"ColorPoly0 In.a": 0.25, "RadiusPeak": 2, "WallPos.y": 0,
                 "WallDebug": true, "Transform.Rot.y": 30}})",
             R"({"Class": "fxObjVumeter", "Properties": {"NbVumeterX": 8, "NbVumeterZ": 6, "SpaceBetween": 0.25,
                 "ColorBlack": false, "TimeScale": 2, "HeightsZ.y": 0.75, "HeightPow": 2, "Debug": true}})",
             R"({"Class": "fxObjCubemap", "Properties": {"Cubes": 5, "Opened": 0.25, "ColorIn1.b": 0.5,
                 "Thickness": 1.5, "ColorInRamp": 3, "TransformCube.Scale.x": 0.5}})",
             R"({"Class": "fxObjVectrex", "Properties": {"Thickness": 0.5, "Textured": false, "ScreenUVi.x": 0.25,
                 "ScreenUVf.y": 0.75, "MirrorU": true, "CubeScale": 0.25, "CubeColorIn.g": 0.5,
                 "CubeTransform.Pos.z": -0.375, "Transform.Scale.x": 0.015625}})",
             R"({"Class": "fxObjVectrexCard", "Properties": {"Thickness": 0.75, "Color.b": 0.5, "Textured": false}})",
             R"({"Class": "fxObjSprites", "Properties": {"NbSprites": 200, "Form": 2, "Seed": 7, "Shadow": true,
                 "SortBack": 1, "DistBack": 0.5, "Driver1 Step": 0.375, "Driver2 Y": 0.25, "Debug": true}})"})
        ExpectSaveLoadSaveFixpoint(text);
}
