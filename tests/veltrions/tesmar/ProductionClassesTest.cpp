// The production's classes join the registry at their fixed indices, once per
// process however often the application starts (RegisterDemoContent calls
// this before the variables, which need GL).
#include "veltrions/tesmar/ProductionClasses.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/sequence/EffectClassTable.h"
#include "support/ChildChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks, in child processes, that registration puts the production's classes at registry slots 40
// to 50 and that an effect can be made from each by name. Each child registers the classes,
// gathers its results in a ChildChecks and ends through its Exit, and the parent expects exit code
// 0. The name table serves both tests: its order is the slot order in the first, its names are the
// effects to make in the second.
const char* const kExpectedClasses[] = {"fxBackCircuit", "fxTextTesmar",  "fxRevealTesmar",   "fxRevealFog",
                                        "fxObjBoing",    "fxObjGlenz",    "fxObjVumeter",     "fxObjVectrex",
                                        "fxObjVectrexCard", "fxObjSprites", "fxObjCubemap"};

void RegisterTwiceInAFreshRegistry(ChildChecks& checks) {
    FxRegistry& registry = FxRegistry::GetInstance();
    // The second pass registers into the same singleton: appending the 11 classes again would give
    // 62 entries instead of 51.
    for (int start = 0; start < 2; ++start) {
        tesmar::RegisterProductionClasses(registry);
        const auto& classes = registry.GetClasses();
        checks.Expect(classes.size() == 51u, "the engine's 40 classes and the production's 11, each once");
        // The checks below index up to slot 50, so a wrong size, already recorded, skips them
        // rather than reading past the end.
        if (classes.size() != 51u) continue;
        for (int i = 0; i < tesmar::kProductionClassCount; ++i) {
            const FxClassInfo& info = *classes[tesmar::kFirstProductionClass + i];
            checks.Expect(info.className == kExpectedClasses[i], kExpectedClasses[i]);
            checks.Expect(info.classIndex == tesmar::kFirstProductionClass + i, "the row's index");
        }
        checks.Expect(!IsPlaceholderRecord(*classes[40]) && !IsPlaceholderRecord(*classes[41]),
                      "the circuit background and the production's text are written");
        // Parents are compared with fixed engine slots, so reordering the engine's classes breaks
        // these checks too.
        checks.Expect(classes[41]->parent == classes[22], "fxTextTesmar is a kind of fxText");
        checks.Expect(!IsPlaceholderRecord(*classes[42]) && !IsPlaceholderRecord(*classes[43]),
                      "the reveal scene and its fog are written");
        checks.Expect(classes[42]->parent == classes[30], "fxRevealTesmar is a kind of fxGLTFLoader");
        checks.Expect(classes[43]->parent == classes[18], "fxRevealFog is a kind of fxShader3d");
        int linkAttributes = 0;
        // Each match adds 1, so a second start that added both links again would give 4.
        for (const auto& attribute : classes[43]->attributes)
            linkAttributes += attribute->fullName == "Lights FxGLTFLoader" || attribute->fullName == "Lights MeshStart";
        checks.Expect(linkAttributes == 2, "the fog's two link attributes, once");
    }
}

} // namespace

// Other tests of this process add classes to the one registry: each child
// runs this binary afresh, with the engine's classes only.
TEST(ProductionClasses, TakeTheIndicesFortyToFiftyOnceEvenWhenRegisteredAgain) {
    // The default fast style would fork with the registry as earlier tests left it, and the size
    // check would fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ChildChecks checks;
            RegisterTwiceInAFreshRegistry(checks);
            checks.Exit();
        },
        testing::ExitedWithCode(0), "");
}

// The unknown name is fxObjBoing plus one letter, so a lookup that matched by prefix would fail
// here.
TEST(ProductionClasses, MakeEffectsOfTheirOwnNameAndNothingForAnUnknownName) {
    // Set again because GoogleTest restores its flags after each test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ChildChecks checks;
            FxRegistry& registry = FxRegistry::GetInstance();
            tesmar::RegisterProductionClasses(registry);
            for (const char* name : kExpectedClasses) {
                Json::Value json;
                json["Class"] = name;
                std::unique_ptr<fxBase> effect = registry.CreateFromJson(json, nullptr);
                // A null effect fails the check before its classInfo is read.
                checks.Expect(effect && effect->classInfo->className == name, name);
            }
            Json::Value unknown;
            unknown["Class"] = "fxObjBoingg";
            checks.Expect(!registry.CreateFromJson(unknown, nullptr), "an unknown class makes nothing");
            checks.Exit();
        },
        testing::ExitedWithCode(0), "");
}
