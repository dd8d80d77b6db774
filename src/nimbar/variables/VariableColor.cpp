/*
 * Holds each colour twice, as RGB and as the HSV that is edited and saved, three floats per
 * element in both arrays. A change to RGB goes through OnElementChanged to refresh HSV, and loaded
 * HSV goes through UpdateRgb to refresh RGB. Whoever writes one side must run the matching
 * conversion, or the two disagree.
 */
#include "nimbar/variables/VariableColor.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kComponentSuffixes[] = {".r", ".g", ".b"};

// A file may hold any number. Hues go round the colour circle (-0.25 is
// 0.75, 3.25 is 0.25); saturation and value stop at 0 and 1; what is not a
// finite number reads 0. Outside these ranges the conversion gives RGB
// beyond 0..1.
float WrapHue(float hue) {
    if (!std::isfinite(hue)) return 0.0f;
    // A hue of exactly 1 is kept and not wrapped to 0, so it loads back as it was saved.
    if (hue >= 0.0f && hue <= 1.0f) return hue;
    const float wrapped = hue - std::floor(hue);
    return wrapped < 1.0f ? wrapped : 0.0f; // a tiny negative hue rounds up to 1
}

// NaN needs its own test because its comparisons are all false, so std::clamp would return it
// unchanged.
float ClampUnit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

} // namespace

VariableColor::VariableColor(const char* name_, const std::string& nameList) : VariableItem(kTypeCode, name_) {
    componentsPerElement = 3;
    const size_t count = static_cast<size_t>(SetElementNames(nameList)) * 3;
    rgb.assign(count, 0.0f);
    hsv.assign(count, 1.0f);
    SetValueStorage(rgb);
}

// The conversion gives a grey hue 0 and saturation 0, so the element's earlier hue is lost once
// its RGB turns grey.
void VariableColor::OnElementChanged(int32_t element) {
    if (!IsElement(element)) return;
    const float* c = &rgb[static_cast<size_t>(element) * 3];
    float* h = GetHsv(element);
    ImGui::ColorConvertRGBtoHSV(c[0], c[1], c[2], h[0], h[1], h[2]);
}

void VariableColor::UpdateRgb(int32_t element) {
    if (!IsElement(element)) return;
    const float* h = GetHsv(element);
    float* c = &rgb[static_cast<size_t>(element) * 3];
    ImGui::ColorConvertHSVtoRGB(h[0], h[1], h[2], c[0], c[1], c[2]);
}

std::string VariableColor::GetComponentName(int32_t component, bool withPrefix) const {
    const int32_t k = component % 3;
    // Component 4 is element 1 with ".g". A negative remainder, as for component -1, gets no
    // suffix, which keeps the index inside the table.
    return GetElementName(component / 3, withPrefix) + (k >= 0 ? kComponentSuffixes[k] : "");
}

std::string VariableColor::GetTooltip() const { return "(HSV format)"; }

void VariableColor::LoadJson(const Json::Value& v) {
    const Json::Value* entries = JsonRead::Member(v, "HSVs");
    if (!entries || !(entries->isArray() || entries->isObject())) return;
    for (const Json::Value& entry : *entries) {
        std::string elementName;
        JsonRead::Read(entry, "name", elementName);
        if (elementName.empty()) continue;
        const int32_t e = FindElement(elementName, false);
        if (!IsElement(e)) continue;
        float* h = GetHsv(e);
        // Cleared so that missing keys read 0 and not the old colour: an entry with only "hue"
        // becomes black, its value being 0.
        h[0] = h[1] = h[2] = 0.0f;
        JsonRead::Read(entry, "hue", h[0]);
        JsonRead::Read(entry, "sat", h[1]);
        JsonRead::Read(entry, "val", h[2]);
        h[0] = WrapHue(h[0]);
        h[1] = ClampUnit(h[1]);
        h[2] = ClampUnit(h[2]);
        UpdateRgb(e);
        // SaveJson skips unused elements, so without this mark a loaded colour could be missing
        // from the next save.
        MarkUsed(e);
    }
}

void VariableColor::SaveJson(Json::Value& v) const {
    if (!v.isObject()) v = Json::Value(Json::objectValue);
    Json::Value entries(Json::arrayValue);
    for (int32_t e = 0; e < elementCount; ++e) {
        if (!IsUsed(e)) continue;
        const float* h = &hsv[static_cast<size_t>(e) * 3];
        Json::Value entry(Json::objectValue);
        entry["name"] = GetElementName(e, false);
        entry["hue"] = JsonWrite::Float(h[0]);
        entry["sat"] = JsonWrite::Float(h[1]);
        entry["val"] = JsonWrite::Float(h[2]);
        entries.append(std::move(entry));
    }
    v["HSVs"] = std::move(entries);
}
