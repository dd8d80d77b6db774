#include "nimbar/effects/framework/FxRegistry.h"

FxRegistry& FxRegistry::GetInstance() {
    static FxRegistry registry;
    return registry;
}

int FxRegistry::Add(FxClassInfo* info) {
    classes.push_back(info);
    return static_cast<int>(classes.size()) - 1;
}
