#include "support/TestProcess.h"

#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/variables/VariableManager.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

void StartTestProcess(int& argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UseTestArchive();
    InstallEngineEffectClasses();
    InstallDriverKinds();
    InstallTextureVariables();
}
