#pragma once
// The list of effect classes that sequence files may name, and the making of
// effects from effect JSON.
//
//   FxRegistry::SetEngineClasses(&AddEngineClasses);     // start-up: InstallEngineEffectClasses()
//   FxRegistry& registry = FxRegistry::GetInstance();   // the engine's 40 classes, indices 0..39
//   registry.Add(fxMyEffect::DeclareAttributes());      // the production's classes: 40, 41, ...
//   std::unique_ptr<fxBase> fx = registry.CreateFromJson(itemJson["FX"], &sequence);  // state 0, or null
//   fx->SaveJson(out);                                   // the same object back
//
// Effect JSON: {"Class": name, "Properties": {...}, "PropertiesDynamic": {...} or null}
// (fxBase.h). The legacy class name "fxShader" is read as "fxShader2d".
//
// The engine's class table lives in sequence/EngineEffectClasses.cpp: it
// names effect classes of every engine layer up to the timeline, so it sits
// at the top of them and is handed down at start-up, while this class needs
// only the effect base.
#include <json/value.h>

#include <memory>
#include <string_view>
#include <vector>

class EffectTimeline;
class FxClassInfo;
class fxBase;

class FxRegistry {
public:
    // The engine's classes take indices 0 .. kEngineClassCount - 1; the
    // production's first class gets kEngineClassCount.
    static constexpr int kEngineClassCount = 40;

    // Adds the engine's classes in their fixed order to an empty registry.
    using ClassTable = void (*)(FxRegistry& registry);

    // Start-up, before the first GetInstance: the layer that sees every
    // engine class hands its table down.
    static void SetEngineClasses(ClassTable table);
    // The process-wide registry, filled with the engine's classes on the first
    // call after SetEngineClasses.
    static FxRegistry& GetInstance();

    // The record's class index becomes its position; returns it.
    int Add(FxClassInfo* info);
    // The first class of exactly that name; null when none.
    FxClassInfo* FindClass(std::string_view className) const;
    // A new effect in state 0 with its attributes and drivers loaded from
    // `json`, or null for an unknown or missing "Class" (nothing is logged:
    // the caller decides). While loading, the effect's sequence is `sequence`
    // (so effects know the timeline they are loaded into); it is null again
    // afterwards, until the timeline takes the effect.
    std::unique_ptr<fxBase> CreateFromJson(const Json::Value& json, EffectTimeline* sequence) const;

    const std::vector<FxClassInfo*>& GetClasses() const { return classes; }

private:
    FxRegistry() = default;

    std::vector<FxClassInfo*> classes; // shared records, not owned; index = class index
    bool engineClassesAdded = false;
};
