#pragma once
// A variable of named colours: three components per element, the RGB values
// that readers get, and beside them the HSV triples that the configuration
// and the panel edit (every component 0..1). Conversions are Dear ImGui's.
//
//   auto palette = std::make_unique<VariableColor>("Abstract_Col", "fog|outliner");
//   palette->GetFloat(palette->FindComponent("Abstract_Col.fog.g"));   // green of fog
//
// At first every element is RGB (0, 0, 0) and HSV (1, 1, 1): an element that
// nothing assigns stays black.
//
// Configuration keys: "HSVs": [{"name": element name, "hue", "sat", "val": 0..1}].
#include "nimbar/variables/VariableItem.h"

class VariableColor : public VariableItem {
public:
    static constexpr int32_t kTypeCode = 3;

    VariableColor(const char* name, const std::string& nameList);

    // HSV of the element from its RGB, after RGB was written from outside.
    void OnElementChanged(int32_t element) override;
    // The element's name followed by ".r", ".g" or ".b".
    std::string GetComponentName(int32_t component, bool withPrefix) const override;
    std::string GetTooltip() const override; // "(HSV format)"
    // A swatch and three HSV sliders per element.
    void DrawEditor() override;
    // Entries ("HSVs", an array or an object) naming an element set its HSV,
    // its RGB from that, and mark it used.
    void LoadJson(const Json::Value& v) override;
    // "HSVs": the used elements, in element order.
    void SaveJson(Json::Value& v) const override;

    // Element e's RGB from its HSV (after an edit of the HSV triple).
    void UpdateRgb(int32_t element);
    float* GetHsv(int32_t element) { return &hsv[static_cast<size_t>(element) * 3]; }

private:
    bool IsElement(int32_t element) const { return element >= 0 && element < elementCount; }

    std::vector<float> rgb; // the values
    std::vector<float> hsv;
};
