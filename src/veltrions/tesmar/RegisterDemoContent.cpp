#include "veltrions/tesmar/Demo.h"

#include "nimbar/effects/framework/FxRegistry.h"

void RegisterDemoContent(FxRegistry&) {
    // The production's classes and variables join as they are written.
}
