#include "veltrions/tesmar/fxTextTesmar/fxTextTesmar.h"

#include "nimbar/variables/VariableItem.h"
#include "nimbar/variables/VariableManager.h"

#include <array>
#include <iterator>

namespace {

const char* const kDesignNames[fxTextTesmar::kDesignCount] = {"None", "Abstract", "Circuit", "Smoke"};

// The elements of each mood's palette, in the order of the colours they give:
// "Color", "Color Poly", "Color Depth".
constexpr std::array<const char*, 3> kDesignElements[fxTextTesmar::kDesignCount] = {
    {nullptr, nullptr, nullptr},
    {"Abstract_Col.text_outline", "Abstract_Col.text_fill", "Abstract_Col.text_depth"},
    {"Circuit_Col.text_outline", "Circuit_Col.text_fill", "Circuit_Col.text_depth"},
    {"Smoke_Col.text_outline", "Smoke_Col.text_fill", "Smoke_Col.text_depth"},
};

// The element's RGB with `alpha`, when a variable of three components per
// element holds it; `color` unchanged otherwise.
void TakeElementColor(const char* name, float alpha, glm::vec4& color) {
    int32_t element = -1;
    VariableItem* variable = VariableManager::FindElement(name, element);
    if (!variable || variable->componentsPerElement != 3 || !variable->values || element < 0 ||
        (int64_t{element} + 1) * 3 > variable->GetFloatCount())
        return;
    const std::array<float, 3> rgb = variable->GetTriple(element);
    color = {rgb[0], rgb[1], rgb[2], alpha};
}

} // namespace

void fxTextTesmar::DeclareRecord(FxClassInfo& info) {
    info.group = "";
    info.editorColor = kEditorColor;
}

void fxTextTesmar::DeclareOwnAttributes(FxClassInfo& info, const fxTextTesmar& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Bool, "TextLocalEnabled", s, &fxTextTesmar::TextLocalEnabled);
    info.AddAttribute(Type::Float, "TextLocalPosZ", s, &fxTextTesmar::TextLocalPosZ);
    info.AddAttribute(Type::Enum, "Color Design", s, &fxTextTesmar::ColorDesign)
        ->SetEnumTable(kDesignNames, std::size(kDesignNames));
    info.AddAttribute(Type::Float, "Color Alpha", s, &fxTextTesmar::ColorAlpha);
}

void fxTextTesmar::PlaceInDepth() {
    // The outermost timeline's time less the local time is when the item
    // started on it, whatever nested timelines lie between.
    Transform.position.z = TextLocalPosZ - (GetRootTime() - localTime);
    // The update composed the transform before this; the text draws through it now.
    Transform.Compose();
}

void fxTextTesmar::TakeDesignColors() {
    if (ColorDesign < 1 || ColorDesign >= kDesignCount) return;
    const std::array<const char*, 3>& elements = kDesignElements[ColorDesign];
    TakeElementColor(elements[0], ColorAlpha, Color);
    TakeElementColor(elements[1], ColorAlpha, ColorPoly);
    TakeElementColor(elements[2], ColorAlpha, ColorDepth);
}

void fxTextTesmar::OnUpdate() {
    if (TextLocalEnabled) PlaceInDepth();
    TakeDesignColors();
    fxText::OnUpdate();
}
