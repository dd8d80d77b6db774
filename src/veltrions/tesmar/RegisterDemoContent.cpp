#include "veltrions/tesmar/Demo.h"

#include "nimbar/effects/framework/FxRegistry.h"
#include "veltrions/tesmar/ProductionVariables.h"

void RegisterDemoContent(FxRegistry&) {
    // The production's classes join here as they are written, before its variables.
    tesmar::RegisterProductionVariables();
}
