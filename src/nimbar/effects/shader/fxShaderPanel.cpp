/*
 * Shows a stage's GLSL source in a read-only ImGui box. The static entry takes the effect through
 * a dynamic_cast, so one that is not an fxShader draws nothing.
 */
#include "nimbar/effects/shader/fxShader.h"

#include "nimbar/render/shader/shShader.h"

#include <imgui.h>

#include <string>

namespace {

constexpr float kSourceBoxWidth = 512.0f; // pixels
constexpr float kSourceBoxLines = 16.0f;

} // namespace

void fxShader::DrawSourceEditor(const FxAttribute& attribute) const {
    const shShader* program = GetShaderProgram();
    const int stage = StageOfFileAttribute(attribute.fullName);
    if (!program || stage < 0) return;
    const char* source = program->GetStage(stage).source;
    // Read-only: Dear ImGui never writes into the copy.
    std::string text = source ? source : "";
    // Effect address and stage both enter the ID, so boxes sharing the label "##source" keep
    // separate scroll and selection.
    ImGui::PushID(this);
    ImGui::PushID(stage);
    // ImGui's buffer size counts the terminating zero: an empty source passes 1.
    ImGui::InputTextMultiline("##source", text.data(), text.size() + 1,
                              ImVec2(kSourceBoxWidth, ImGui::GetTextLineHeight() * kSourceBoxLines),
                              ImGuiInputTextFlags_ReadOnly);
    ImGui::PopID();
    ImGui::PopID();
}

void fxShader::DrawSourceEditorWidget(fxBase* effect, const FxAttribute& attribute) {
    if (const auto* shader = dynamic_cast<const fxShader*>(effect)) shader->DrawSourceEditor(attribute);
}
