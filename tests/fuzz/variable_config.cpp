// "VariableConfig.json" and "SeedConfig.json": the text read as the start-up
// reads it and applied to a variable of each class that holds no GL object
// and to a seed; then each variable's saved keys must load into a fresh
// variable of its kind and save the same again.
#include "FuzzSupport.h"
#include "nimbar/variables/ConfigFile.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"

#include <climits>
#include <functional>
#include <memory>

namespace {

using MakeVariable = std::function<std::unique_ptr<VariableItem>()>;

const MakeVariable kVariables[] = {
    [] { return std::make_unique<VariableFloat>("Mesh_Var", "warp_centerx|warp_offsetz|warp_length"); },
    [] { return std::make_unique<VariableFloat>("Many_Var", "=40"); },
    [] { return std::make_unique<VariableColor>("Abstract_Col", "fog|outliner||#3"); },
    [] { return std::make_unique<VariableTexture3d>("Noise3d_Buf"); },
};

// The seed's variable: a seed name the documents use, with values of its own.
VariableFloat seedVariable("Mood_Seed", "calm|wild");

void CheckSaveLoadsBack(const VariableItem& variable, const MakeVariable& make) {
    Json::Value saved;
    variable.SaveJson(saved);
    std::unique_ptr<VariableItem> fresh = make();
    fresh->LoadJson(saved);
    Json::Value again;
    fresh->SaveJson(again);
    FUZZ_CHECK(saved == again);
}

} // namespace

void fuzz::Setup() {
    auto seed = std::make_unique<Seed>();
    seed->variable = &seedVariable;
    seed->base = INT_MAX; // file defaults wrap
    SeedManager::Add(std::move(seed));
}

void fuzz::Run(const uint8_t* data, size_t size) {
    VariableManager::Clear();
    for (const MakeVariable& make : kVariables) VariableManager::Add(make());
    Json::Value document;
    ParseConfigText(fuzz::Text(data, size), document);
    VariableManager::ApplyConfig(document);
    SeedManager::ApplyConfig(document);
    const auto& variables = VariableManager::GetVariables();
    for (size_t i = 0; i < variables.size(); ++i) CheckSaveLoadsBack(*variables[i], kVariables[i]);
}
