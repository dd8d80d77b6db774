/*
 * Draws the editor panels of the buffer and volume texture variables. Each DrawEditor formats its
 * own size line and hands its texture to the shared rows, whose sliders write straight into the
 * texture's blocks, so an edit needs no separate apply step.
 */
#include "nimbar/variables/TextureVariablePanel.h"

#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/render/texture/TextureViewer.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"

#include <imgui.h>

#include <cstdio>
#include <string>

namespace {

// Placement values are factors and offsets around their default of 1.
constexpr float kBlockMin = -4.0f;
constexpr float kBlockMax = 4.0f;

// A row of four sliders and its reset button, "1##<label>".
void DrawBlockRow(const char* label, glm::vec4& block) {
    // The flag also holds numbers typed into a slider to the range, which otherwise limits only
    // dragging.
    ImGui::SliderFloat4(label, &block[0], kBlockMin, kBlockMax, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    // ImGui shows only the text before "##" but uses the whole label as the ID, so both rows show
    // "1" and their buttons stay distinct.
    if (ImGui::Button(("1##" + std::string(label)).c_str())) block = glm::vec4(1.0f);
}

} // namespace

void DrawTextureVariableRows(Texture& texture, const std::string& title, uint8_t* viewerOpen,
                             const std::string& sizeLine) {
    TextureViewer::ToggleButton(texture, title.c_str(), viewerOpen);
    ImGui::SameLine();
    ImGui::TextUnformatted(sizeLine.c_str());
    DrawBlockRow("UV", texture.uv);
    DrawBlockRow("MAT", texture.mat);
}

void VariableTextureBuf::DrawEditor() {
    const FramebufferTargets* targets = framebuffer.GetTargets();
    char size[96];
    std::snprintf(size, sizeof size, "Size=%dx%d Bpp=%d Bpc=%d", framebuffer.GetWidth(), framebuffer.GetHeight(),
                  targets ? targets->bitsPerPixel : 0, targets ? targets->bitsPerChannel : 0);
    // The object's address scopes the IDs; without it, the "UV" and "MAT" rows of two variables in
    // one window would collide.
    ImGui::PushID(this);
    DrawTextureVariableRows(texture, name, &viewerOpen, size);
    ImGui::PopID();
}

void VariableTexture3d::DrawEditor() {
    char size[96];
    std::snprintf(size, sizeof size, "Size=%dx%dx%d Bpp=%d", static_cast<int>(texture.GetWidth()),
                  static_cast<int>(texture.GetHeight()), static_cast<int>(texture.GetDepth()),
                  static_cast<int>(texture.GetPixelSize()));
    ImGui::PushID(this);
    DrawTextureVariableRows(texture, name, nullptr, size);
    ImGui::PopID();
}
