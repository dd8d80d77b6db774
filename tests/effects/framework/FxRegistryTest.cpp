/*
 * Checks the registry of effect classes: the fixed list it starts with, the indices given to added
 * classes and the creation of effects from JSON. One registry serves the whole process, so classes
 * added by one test are still there for the next. Tests therefore look at the first 40 entries or
 * ask by name, and the one that needs exact counts runs in a child process. Effects are made
 * either by a record's factory or by CreateFromJson, which picks the record by its "Class" string.
 */
#include "nimbar/effects/framework/FxRegistry.h"

#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/camera/fxCameraReference.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "scene3d/QuietGltfGpu.h"
#include "support/ChildChecks.h"
#include "support/ParseOrFail.h"
#include "veltrions/tesmar/ProductionClasses.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

// Supplies a record and a factory that the engine's own list does not contain; it adds no
// behaviour.
class fxProductionTest : public FxClass<fxProductionTest, fxBase> {
public:
    static constexpr const char* kClassName = "fxProductionTest";
    using FxClass::FxClass;
};

// Remembers which timeline was set during load phase 0. The member of the base class cannot show
// this afterwards, because it is null again when CreateFromJson returns.
class fxSeesSequence : public FxClass<fxSeesSequence, fxBase> {
public:
    static constexpr const char* kClassName = "fxSeesSequence";
    using FxClass::FxClass;
    void OnLoadPhase(int phase) override {
        if (phase == 0) sequenceWhileLoading = sequence;
    }
    EffectTimeline* sequenceWhileLoading = nullptr;
};

// Adds two classes to the registry of a process that has not touched it yet:
// the engine's 40 classes, then the production's 11, which the test programs
// register at their start as the program does.
void AddProductionClassesToAFreshRegistry(ChildChecks& checks) {
    // Static because the registry keeps the pointer it is given. The record borrows the factory of
    // fxProductionTest under another name, so an effect made from it can be told apart by its
    // classInfo alone.
    static FxClassInfo second(fxBase::GetClassInfo(), "fxProductionTest2", &fxProductionTest::CreateInstance);
    FxRegistry& registry = FxRegistry::GetInstance();
    FxClassInfo* info = fxProductionTest::GetClassInfo();
    // 40 + 11 = 51: indices start at 0, so the first free one equals the number of classes
    // present. The second Add is expected to return 52.
    constexpr int32_t kFirst = FxRegistry::kEngineClassCount + tesmar::kProductionClassCount;
    checks.Expect(registry.GetClasses().size() == size_t{kFirst}, "the engine's 40 classes and the production's 11");
    checks.Expect(registry.GetClasses()[39]->className == "fxLensflare", "the engine's last class at 39");
    checks.Expect(registry.Add(info) == kFirst, "the first Add returns the next index");
    checks.Expect(info->classIndex == kFirst, "the first added record has that class index");
    // The && evaluates Add first, so classIndex is read after it has been assigned.
    checks.Expect(registry.Add(&second) == kFirst + 1 && second.classIndex == kFirst + 1, "the next Add gives the next");
    checks.Expect(registry.GetClasses().size() == size_t{kFirst} + 2, "both records are appended");
    checks.Expect(registry.FindClass("fxProductionTest") == info, "an added class is found by name");
    std::unique_ptr<fxBase> effect =
        registry.CreateFromJson(ParseOrFail(R"({"Class": "fxProductionTest2"})"), nullptr);
    checks.Expect(effect && effect->classInfo == &second, "an added class makes effects of its record");
}

} // namespace

TEST(FxRegistry, ListsTheFortyEngineClassesInTheirFixedOrder) {
    // One expected record; a null parent marks the root class. Its position in the table is the
    // class index, so rows cannot be reordered freely.
    struct Row {
        const char* name;
        const char* parent;
        const char* group;
        uint32_t colour;
        bool perInstance; // the record's own flag
    };
    const Row rows[] = {
        {"fxBase", nullptr, "_HIDDEN_", 0xff57494a, false},
        {"fxSequence", "fxBase", "Global", 0xff193606, true},
        {"fxDemoGlobalParams", "fxBase", "Global", 0xff57494a, false},
        {"fxMusic", "fxBase", "Sound", 0xffda9ffb, false},
        {"fxMusicReference", "fxMusic", "Sound", 0xffda9ffb, false},
        {"fxReference", "fxBase", "Global", 0xff57494a, false},
        {"fxBasicShader2d", "fxBase", "Debug", 0, false},
        {"fxBasicShader3d", "fxBase", "Debug", 0, false},
        {"fxBufferDisplay", "fxBase", "Buffer", 0xffeea600, false},
        {"fxBufferDefault", "fxBase", "Buffer", 0xffeea600, false},
        {"fxBufferStencil", "fxBase", "Buffer", 0xffeea600, false},
        {"fxBufferClear", "fxBase", "Buffer", 0xffeea600, false},
        {"fxBasicScene", "fxBase", "Debug", 0, false},
        {"fxCamera", "fxBase", "Camera", 0xff1e3bfe, false},
        {"fxCameraReference", "fxBase", "Camera", 0xff1e3bfe, false},
        {"fxImage", "fxBase", "2d", 0xfff71ce6, false},
        {"fxShader", "fxBase", "_HIDDEN_", 0xff57494a, false},
        {"fxShader2d", "fxShader", "2d", 0xff30aaf7, true},
        {"fxShader3d", "fxShader", "3d", 0xff30aaf7, true},
        {"fxAmbientParticles", "fxBase", "2d", 0xff6a662a, false},
        {"fxVectorDisplay", "fxBase", "Vector", 0xff5ceaf4, false},
        {"fxMorph", "fxBase", "Vector", 0xff5ceaf4, false},
        {"fxText", "fxBase", "Vector", 0xff13e151, false},
        {"fxTextStash", "fxBase", "2d", 0xff13e151, false},
        {"fxSVG", "fxBase", "Vector", 0xff046256, false},
        {"fxPostDistortion", "fxBase", "Post", 0xff7c2f99, false},
        {"fxPostVHS", "fxBase", "Post", 0xff7c2f99, false},
        {"fxPostGodRay", "fxBase", "Post", 0xff7c2f99, false},
        {"fxParticleEmitter", "fxBase", "3d", 0xff6a662a, false},
        {"fxObjLoader", "fxBase", "3d", 0xff1c3b5a, false},
        {"fxGLTFLoader", "fxBase", "3d", 0xff57494a, true},
        {"fxPostColorGradingAA", "fxBase", "Post", 0xff7c2f99, false},
        {"fxPostColorBasic", "fxBase", "Post", 0xff7c2f99, false},
        {"fxVectorDeformWave", "fxBase", "Vector", 0xff5ceaf4, false},
        {"fxBufferVideo", "fxBufferDisplay", "Buffer", 0xffeea600, false},
        {"fxFluidDisplay", "fxBase", "Fluid", 0xff90a0d6, false},
        {"fxBufferSequence", "fxSequence", "Buffer", 0xffeea600, false},
        {"fxSkybox", "fxBase", "3d", 0xfff71ce6, false},
        {"fxVectorShadow", "fxBase", "Vector", 0xff5ceaf4, false},
        {"fxLensflare", "fxBase", "Post", 0xff7c2f99, false},
    };
    EXPECT_EQ(FxRegistry::kEngineClassCount, static_cast<int>(std::size(rows)));
    // Classes that other tests of this process add follow the engine's.
    const std::vector<FxClassInfo*>& classes = FxRegistry::GetInstance().GetClasses();
    // At least as many, not exactly as many, and asserted because the loop indexes the list by
    // row.
    ASSERT_GE(classes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const FxClassInfo& info = *classes[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(info.className, row.name);
        EXPECT_EQ(info.classIndex, static_cast<int32_t>(i));
        // The parent is the shared record registered under its name (none for fxBase).
        EXPECT_EQ(info.parent, row.parent ? FxRegistry::GetInstance().FindClass(row.parent) : nullptr);
        // Adds a readable name to a failure, where the pointer comparison above would print mere
        // addresses. The ternaries keep the root's missing parent from being dereferenced.
        EXPECT_EQ(info.parent ? info.parent->className : "", row.parent ? row.parent : "");
        EXPECT_EQ(info.group, row.group);
        EXPECT_EQ(info.editorColor, row.colour);
        EXPECT_EQ(info.perInstanceAttributes, row.perInstance);
        EXPECT_FALSE(info.copy);
        ASSERT_NE(info.factory, nullptr);
    }
    EXPECT_EQ(classes[0], fxBase::GetClassInfo());
    EXPECT_EQ(classes[14], fxCameraReference::GetClassInfo());
}

TEST(FxRegistry, EveryEngineClassMakesAnEffectOfItsRecordThatRunsThroughItsStates) {
    // Declared before the effects so that it outlives each of them, their destruction included.
    QuietGltfGpuScope quiet; // models that effects load at their start need no GL
    const std::vector<FxClassInfo*>& classes = FxRegistry::GetInstance().GetClasses();
    ASSERT_GE(classes.size(), static_cast<size_t>(FxRegistry::kEngineClassCount));
    // Stops after the engine's classes: others in the list may come from tests and need not follow
    // these rules.
    for (FxClassInfo* info : std::span(classes).first(FxRegistry::kEngineClassCount)) {
        SCOPED_TRACE(info->className);
        // The factory is handed its own record, as one factory can serve several records.
        std::unique_ptr<fxBase> effect = info->factory(info);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->IsKindOf(info->className));
        EXPECT_TRUE(effect->IsKindOf("fxBase"));
        EXPECT_EQ(effect->Name, info->className);
        // An effect owns a copy of its record when the flag is set on the record itself, as for
        // fxShader2d, or on a parent, as for fxBufferSequence below fxSequence. Otherwise it uses
        // the shared one.
        EXPECT_EQ(effect->classInfo->copy, FxClassInfo::HasInstanceAttributesAbove(info));
        // The result is the state reached, so 3 means that no step on the way up failed. Going
        // back to 0 takes the effect down again before it is destroyed.
        EXPECT_EQ(effect->SetState(3), 3);
        EXPECT_EQ(effect->SetState(0), 0);
    }
}

TEST(FxRegistry, TheTwoShaderKindsAreShaders) {
    const FxRegistry& registry = FxRegistry::GetInstance();
    // Indices 17 and 18 are fxShader2d and fxShader3d, both children of fxShader.
    for (int index : {17, 18}) {
        FxClassInfo* info = registry.GetClasses()[static_cast<size_t>(index)];
        std::unique_ptr<fxBase> effect = info->factory(info);
        EXPECT_TRUE(effect->IsKindOf("fxShader")) << index;
        // "fxShader2" is the beginning of "fxShader2d", so a comparison by prefix would wrongly
        // accept it.
        EXPECT_FALSE(effect->IsKindOf("fxShader2")) << index;
    }
    // Index 15 is fxImage, which derives from fxBase directly and serves as the counter-example.
    std::unique_ptr<fxBase> image = registry.GetClasses()[15]->factory(registry.GetClasses()[15]);
    EXPECT_FALSE(image->IsKindOf("fxShader"));
}

TEST(FxRegistry, TheCameraReferenceNamesItsCameraInAStringAttribute) {
    FxClassInfo* info = FxRegistry::GetInstance().FindClass("fxCameraReference");
    ASSERT_NE(info, nullptr);
    // Counts the class's own attributes; those inherited from fxBase are kept in the parent's
    // record.
    ASSERT_EQ(info->attributes.size(), 1u);
    const FxAttribute& node = *info->attributes[0];
    EXPECT_EQ(node.fullName, "FxCamera");
    EXPECT_EQ(node.type, FxAttributeType::String);

    std::unique_ptr<fxBase> effect = FxRegistry::GetInstance().CreateFromJson(
        ParseOrFail(R"({"Class": "fxCameraReference", "Properties": {"FxCamera": "MainCamera"}})"), nullptr);
    ASSERT_NE(effect, nullptr);
    // The downcast relies on the class name in the JSON having selected this type's factory, and
    // on the null check before it.
    EXPECT_EQ(static_cast<fxCameraReference&>(*effect).FxCamera, "MainCamera");
}

TEST(FxRegistry, AddGivesFurtherClassesTheIndicesAfterTheRegisteredOnes) {
    // Other tests of this process add classes to the one registry, so the
    // child runs this binary afresh: its registry holds the classes the
    // program registers at its start only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the classes it adds never reach this process's registry.
    // Failed checks there cannot be reported as ordinary test failures, hence the separate checks
    // object and the exit code, which must be 0.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            AddProductionClassesToAFreshRegistry(checks);
            checks.Exit();
        },
        testing::ExitedWithCode(0), "");
}

// "fxShader" is itself registered, at index 16, yet a file naming it must get fxShader2d. The name
// is therefore replaced before the lookup, and a plain lookup would return the hidden base class.
TEST(FxRegistry, TheLegacyShaderClassNameMakesA2dShader) {
    std::unique_ptr<fxBase> effect =
        FxRegistry::GetInstance().CreateFromJson(ParseOrFail(R"({"Class": "fxShader", "Properties": {}})"), nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->classInfo->className, "fxShader2d");
    EXPECT_TRUE(effect->classInfo->copy); // 2D shaders own their records
}

// Names must match exactly: another letter case or a trailing blank is enough to miss. A class
// that is no string, and a document that is no object, must give null as well.
TEST(FxRegistry, AnUnknownOrMissingClassMakesNoEffect) {
    for (const char* text : {R"({"Class": "fxNoSuchEffect"})", R"({"Class": "fxshader2d"})", R"({"Class": "fxBase "})",
                             R"({"Class": 5})", R"({"Class": ["fxBase"]})", R"({"Properties": {}})", R"({})",
                             R"(["fxBase"])", R"("fxBase")", R"(null)", R"({"Class": ""})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FxRegistry::GetInstance().CreateFromJson(ParseOrFail(text), nullptr), nullptr);
    }
}

TEST(FxRegistry, CreateFromJsonLoadsWithTheSequenceSetAndReturnsTheEffectInStateZero) {
    struct Timeline : EffectTimeline {
        float GetTime() const override { return 0.0f; }
        fxBase* GetOwner() const override { return nullptr; }
        fxBase* FindEffect(const char*, const char*, bool) const override { return nullptr; }
    } timeline;
    FxClassInfo* info = fxSeesSequence::GetClassInfo();
    // The registry outlives the test, so the class may already be there when the test is repeated
    // in one process.
    if (!FxRegistry::GetInstance().FindClass(info->className)) FxRegistry::GetInstance().Add(info);

    std::unique_ptr<fxBase> effect = FxRegistry::GetInstance().CreateFromJson(
        ParseOrFail(R"({"Class": "fxSeesSequence", "Properties": {"Name": "Loaded", "FadeIn": 12}})"), &timeline);
    ASSERT_NE(effect, nullptr);
    // Proves that the timeline was set before the properties' load phase ran, so loading code may
    // use it.
    EXPECT_EQ(static_cast<fxSeesSequence&>(*effect).sequenceWhileLoading, &timeline);
    // The link is cleared before the effect is handed over; attaching it to a sequence is left to
    // the caller.
    EXPECT_EQ(effect->sequence, nullptr);
    EXPECT_EQ(effect->state, 0);
    EXPECT_EQ(effect->Name, "Loaded");
    EXPECT_EQ(effect->FadeIn, 12);
}
