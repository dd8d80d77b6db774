#include "nimbar/effects/framework/FxAttributePanel.h"

#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/PanelWidgets.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/core/SafeRound.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Type = FxAttributeType;

// Dear ImGui's sliders take bounds up to half the float range; a range read
// from a file may hold anything else, and then the field drags instead.
bool IsSliderBound(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX / 2; }

// A node's range as floats: Int nodes keep ints, every other node floats.
bool FloatRange(const FxAttribute& a, float& lo, float& hi) {
    if (!a.HasRange()) return false;
    lo = a.type == Type::Int ? static_cast<float>(a.min.i) : a.min.f;
    hi = a.type == Type::Int ? static_cast<float>(a.max.i) : a.max.f;
    return IsSliderBound(lo) && IsSliderBound(hi);
}

bool IntRange(const FxAttribute& a, int32_t& lo, int32_t& hi) {
    if (a.type == Type::Int) {
        lo = a.min.i;
        hi = a.max.i;
        return a.HasRange();
    }
    return a.HasRange() && TryRoundToInt32(a.min.f, lo) && TryRoundToInt32(a.max.f, hi);
}

// `count` numbers of `kind` side by side: sliders from lo to hi when
// ranged, else drag fields. One number is one plain widget (the N-wide ones
// put their parts in ID scopes of their own).
template <class T>
bool NumbersField(const char* label, ImGuiDataType kind, T* values, int count, bool ranged, T lo, T hi,
                  const char* format, float dragSpeed) {
    constexpr ImGuiSliderFlags kClamp = ImGuiSliderFlags_AlwaysClamp;
    if (count == 1 && ranged) return ImGui::SliderScalar(label, kind, values, &lo, &hi, format, kClamp);
    if (count == 1) return ImGui::DragScalar(label, kind, values, dragSpeed);
    if (ranged) return ImGui::SliderScalarN(label, kind, values, count, &lo, &hi, format, kClamp);
    return ImGui::DragScalarN(label, kind, values, count, dragSpeed);
}

bool FloatsField(const char* label, float* values, int count, const FxAttribute& a) {
    float lo = 0.0f, hi = 0.0f;
    const bool ranged = FloatRange(a, lo, hi);
    return NumbersField(label, ImGuiDataType_Float, values, count, ranged, lo, hi, "%.3f", 0.01f);
}

bool IntsField(const char* label, int32_t* values, int count, const FxAttribute& a) {
    int32_t lo = 0, hi = 0;
    const bool ranged = IntRange(a, lo, hi);
    return NumbersField(label, ImGuiDataType_S32, values, count, ranged, lo, hi, "%d", 0.25f);
}

bool EnumField(const char* label, int32_t& stored, const FxAttribute& a) {
    int index = stored - a.enumBase; // the stored int is the item index plus the base
    if (!PanelCombo(label, &index, a.enumTable, a.enumTable ? a.enumCount : 0)) return false;
    stored = index + a.enumBase;
    return true;
}

bool TextField(const char* label, std::string& text, const FxAttribute& a) {
    if (a.presentation & FxPresentation_MultiLine) return ImGui::InputTextMultiline(label, &text);
    return ImGui::InputText(label, &text);
}

bool ButtonField(const char* label, fxBase& effect, const FxAttribute& a) {
    if (!ImGui::Button(label)) return false;
    if (FxButtonAction action = a.ValueIn<FxButtonAction>(&effect)) action(&effect);
    return false; // the action is the edit; the value (the action) stays
}

// The composite types: a tree of their children; a node without children
// (a texture reference) shows its label.
void ChildrenTree(const char* label, fxBase& effect, FxAttribute& a) {
    if (a.children.empty()) {
        ImGui::TextUnformatted(label);
        return;
    }
    if (!ImGui::TreeNode(label)) return;
    for (const auto& child : a.children) DrawAttribute(effect, *child);
    ImGui::TreePop();
}

// The components of a vector type, counted from the first type of its row (IntVec2, Vec2, Scale2).
int Components(Type type, Type firstOfRow) { return 2 + static_cast<int>(type) - static_cast<int>(firstOfRow); }

// The field of one node; true when it was edited in this frame.
bool DrawField(const char* label, fxBase& effect, FxAttribute& a) {
    fxBase* e = &effect;
    switch (a.type) {
    case Type::Bool: return ImGui::Checkbox(label, &a.ValueIn<bool>(e));
    case Type::Int:
    case Type::Frames: return IntsField(label, &a.ValueIn<int32_t>(e), 1, a);
    case Type::Float: return FloatsField(label, &a.ValueIn<float>(e), 1, a);
    case Type::String:
    case Type::File: return TextField(label, a.ValueIn<std::string>(e), a);
    case Type::Separator: ImGui::Separator(); return false;
    case Type::Button: return ButtonField(label, effect, a);
    case Type::Enum: return EnumField(label, a.ValueIn<int32_t>(e), a);
    case Type::ColorRGB: return ImGui::ColorEdit3(label, &a.ValueIn<float>(e));
    case Type::ColorRGBA:
    case Type::ColorRGBA2: return ImGui::ColorEdit4(label, &a.ValueIn<float>(e));
    case Type::IntVec2:
    case Type::IntVec3:
    case Type::IntVec4: return IntsField(label, &a.ValueIn<int32_t>(e), Components(a.type, Type::IntVec2), a);
    case Type::Vec2:
    case Type::Vec3:
    case Type::Vec4: return FloatsField(label, &a.ValueIn<float>(e), Components(a.type, Type::Vec2), a);
    case Type::Scale2:
    case Type::Scale3: return FloatsField(label, &a.ValueIn<float>(e), Components(a.type, Type::Scale2), a);
    default: ChildrenTree(label, effect, a); return false;
    }
}

// The records of the effect's class chain, the root's first.
std::vector<const FxClassInfo*> ChainFromRoot(const FxClassInfo* record) {
    std::vector<const FxClassInfo*> chain;
    for (; record; record = record->parent) chain.insert(chain.begin(), record);
    return chain;
}

} // namespace

void DrawAttribute(fxBase& effect, FxAttribute& attribute) {
    ImGui::PushID(attribute.fullName.c_str());
    std::string label = effect.GetAttributeLabel(attribute);
    if (label.empty()) label = attribute.fullName; // a Group node's leaf is empty
    if (DrawField(label.c_str(), effect, attribute)) effect.OnAttributeEdited(attribute);
    if (!attribute.tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", attribute.tooltip.c_str());
    if (attribute.editorWidget) attribute.editorWidget(&effect, attribute);
    ImGui::PopID();
}

void DrawAttributePanel(fxBase& effect, const FxClassInfo& record) {
    ImGui::PushID(&effect);
    const std::string* group = nullptr; // the group whose header was drawn last
    bool groupOpen = true;
    for (const auto& attribute : record.attributes) {
        const std::string& name = attribute->groupName;
        if (!name.empty() && (!group || *group != name)) {
            group = &name;
            groupOpen = ImGui::CollapsingHeader(name.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        }
        if (name.empty() || groupOpen) DrawAttribute(effect, *attribute);
    }
    ImGui::PopID();
}

void DrawAttributePanel(fxBase& effect) {
    for (const FxClassInfo* record : ChainFromRoot(effect.classInfo)) DrawAttributePanel(effect, *record);
}
