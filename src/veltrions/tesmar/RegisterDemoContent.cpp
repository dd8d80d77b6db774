/*
 * Adds the effect classes to the registry, then the variables to the global list, which needs a
 * current GL context.
 */
#include "veltrions/tesmar/Demo.h"

#include "nimbar/effects/framework/FxRegistry.h"
#include "veltrions/tesmar/ProductionClasses.h"
#include "veltrions/tesmar/ProductionVariables.h"

void RegisterDemoContent(FxRegistry& registry) {
    tesmar::RegisterProductionClasses(registry);
    tesmar::RegisterProductionVariables();
}
