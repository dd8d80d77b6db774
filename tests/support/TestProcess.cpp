#include "support/TestProcess.h"

#include "nimbar/application/EngineStartup.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionClasses.h"

#include <gtest/gtest.h>

void StartTestProcess(int& argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UseTestArchive();
    InstallEngineTables();
    // As the program registers them: the production's classes at 40..50,
    // before any test adds classes of its own after them.
    tesmar::RegisterProductionClasses(FxRegistry::GetInstance());
}
