/*
 * Holds the list of shared class records and turns effect JSON into loaded effects.
 * SetEngineClasses only stores a function; GetInstance runs it once, and that function fills the
 * list through the registry it is given. CreateFromJson goes from the class name through FindClass
 * and the record's factory to the effect's Load.
 */
#include "nimbar/effects/framework/FxRegistry.h"

#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/core/JsonRead.h"

#include <string>

namespace {

FxRegistry::ClassTable engineClasses = nullptr;

} // namespace

void FxRegistry::SetEngineClasses(ClassTable table) { engineClasses = table; }

FxRegistry& FxRegistry::GetInstance() {
    static FxRegistry registry;
    if (!registry.engineClassesAdded && engineClasses) {
        // Set before the call, so a table that itself calls GetInstance does not start filling
        // again. While no table is stored the flag stays false, and a later call can still fill
        // the registry.
        registry.engineClassesAdded = true;
        engineClasses(registry);
    }
    return registry;
}

int FxRegistry::Add(FxClassInfo* info) {
    // The size is read before push_back, so the first record gets index 0.
    info->classIndex = static_cast<int32_t>(classes.size());
    classes.push_back(info);
    return info->classIndex;
}

FxClassInfo* FxRegistry::FindClass(std::string_view className) const {
    for (FxClassInfo* info : classes)
        if (info->className == className) return info;
    return nullptr;
}

std::unique_ptr<fxBase> FxRegistry::CreateFromJson(const Json::Value& json, EffectTimeline* sequence) const {
    std::string name;
    JsonRead::Read(json, "Class", name);
    // Shader effects were saved under the base class's name before the 2D and 3D kinds split.
    if (name == "fxShader") name = "fxShader2d";
    FxClassInfo* info = FindClass(name);
    if (!info || !info->factory) return nullptr;
    std::unique_ptr<fxBase> effect = info->factory(info);
    if (!effect) return nullptr;
    // A shared null value, so Load gets a valid reference when a member is missing.
    static const Json::Value absent;
    const Json::Value* properties = JsonRead::Member(json, "Properties");
    const Json::Value* propertiesDynamic = JsonRead::Member(json, "PropertiesDynamic");
    effect->sequence = sequence;
    effect->Load(properties ? *properties : absent, propertiesDynamic ? *propertiesDynamic : absent);
    effect->sequence = nullptr;
    return effect;
}
