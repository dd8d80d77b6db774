#include "support/TestProcess.h"

#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/variables/VariableManager.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionClasses.h"

#include <gtest/gtest.h>

void StartTestProcess(int& argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UseTestArchive();
    InstallEngineEffectClasses();
    InstallDriverKinds();
    InstallTextureVariables();
    // The production's classes join the registry before any test adds its
    // own, so that they take the indices 40..50 their table gives them, as in
    // the application. A death test's child is left with the engine's classes
    // alone: it checks what a fresh registry does.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) tesmar::RegisterProductionClasses(FxRegistry::GetInstance());
}
