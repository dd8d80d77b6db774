#pragma once
// A variable of named floats, one component per element, all 0 at first.
//
//   auto tuning = std::make_unique<VariableFloat>("Mesh_Var", "warp_centerx|warp_offsetz|warp_length");
//   VariableManager::Add(std::move(tuning));
//
// Configuration keys: "Floats": [{"name": element name or "[index]", "val": number}],
// or the legacy form "00", "01", ... (one key per element, absent keys 0).
#include "nimbar/variables/VariableItem.h"

class VariableFloat : public VariableItem {
public:
    static constexpr int32_t kTypeCode = 2;

    VariableFloat(const char* name, const std::string& nameList);

    // One slider 0..1 per element: "[00] name".
    void DrawEditor() override;
    // Entries naming an element assign it and mark it used; without a
    // "Floats" array every element is assigned from the legacy keys.
    void LoadJson(const Json::Value& v) override;
    // "Floats": the used elements, in element order.
    void SaveJson(Json::Value& v) const override;

private:
    std::vector<float> storage;
};
