/*
 * Keeps one texture on view at a time: Show closes the previous one, records the new one with its
 * open flag and title, and answers a GL name, drawing 2D sources into the viewer's framebuffer
 * first. CloseIfShowing and ReleaseGlObjects look at the instance without creating it, and
 * ToggleButton creates it when a click has to show something. The open flag is held by pointer, so
 * it must stay alive until Close has cleared it.
 */
#include "nimbar/render/texture/TextureViewer.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/texture/Texture.h"

#include <imgui.h>

#include <memory>

namespace {

constexpr const char* kIcon = "\xEE\xA3\xB4"; // U+E8F4 in the icon font
constexpr ImU32 kShownButton = 0xFF00FFFF;   // yellow
constexpr ImU32 kShownText = 0xFF000000;     // black

// Built on first use; a process-wide object whose framebuffer must go while
// the context exists (ReleaseGlObjects), never in a static destructor.
std::unique_ptr<TextureViewer>& Instance() {
    static std::unique_ptr<TextureViewer>* instance = new std::unique_ptr<TextureViewer>;
    return *instance;
}

} // namespace

TextureViewer& TextureViewer::Get() {
    if (!Instance()) Instance().reset(new TextureViewer);
    return *Instance();
}

void TextureViewer::CloseIfShowing(const Texture* texture) {
    // Close writes the open flag, which may be the texture's own member, so this has to run while
    // the texture's members still exist.
    if (Instance() && Instance()->shown == texture) Instance()->Close();
}

void TextureViewer::ReleaseGlObjects() {
    if (Instance()) Instance()->framebuffer.Destroy();
}

void TextureViewer::Close() {
    if (openFlag) *openFlag = 0;
    shown = nullptr;
    openFlag = nullptr;
    title.clear();
}

GLuint TextureViewer::Show(Texture& texture, const char* title_, uint8_t* openFlag_) {
    Close();
    if (framebuffer.GetWidth() != kSide || framebuffer.GetHeight() != kSide || framebuffer.GetFlags() != kFlags)
        framebuffer.Create("TextureViewer", kSide, kSide, kFlags);
    // A failure here leaves nothing shown and the new flag untouched; the returns of 0 further
    // down keep the texture shown and its flag at 1.
    if (!framebuffer.IsComplete()) return 0;
    shown = &texture;
    openFlag = openFlag_ ? openFlag_ : &texture.viewerOpen;
    title = title_ ? title_ : "";
    *openFlag = 1;
    if (!texture.HasSource()) return 0;
    // Without an image the source is a render buffer, framebuffer, special
    // name or variable: 2D pictures, drawn as such.
    const GLenum target = TextureBindTarget(texture.GetImageKind());
    if (target == GL_TEXTURE_CUBE_MAP) return texture.GetGLTexture(nullptr, true);
    if (target != GL_TEXTURE_2D) return 0;
    return DrawFlat(texture.GetGLTexture(nullptr, true));
}

GLuint TextureViewer::DrawFlat(GLuint source) {
    Framebuffer::SavedBinding& saved = framebuffer.GetSavedBinding();
    // Unbind below takes the binding saved here to put the previous target back.
    framebuffer.Bind(saved, 0, {1.0f, 1.0f});
    shCopyColor2D& copy = GetCopyColor2D();
    copy.BeginTextured(source, {1.0f, 1.0f});
    copy.DrawQuad();
    copy.End();
    framebuffer.Unbind(saved);
    return framebuffer.GetColorTexture();
}

void TextureViewer::ToggleButton(Texture& texture, const char* title, uint8_t* openFlag) {
    const bool showing = Instance() && Instance()->shown == &texture;
    if (showing) {
        ImGui::PushStyleColor(ImGuiCol_Button, kShownButton);
        ImGui::PushStyleColor(ImGuiCol_Text, kShownText);
    }
    // The buttons share one icon as their label, so the texture's address tells them apart for
    // ImGui.
    ImGui::PushID(&texture);
    const bool clicked = ImGui::Button(kIcon);
    ImGui::PopID();
    if (showing) ImGui::PopStyleColor(2);
    if (!clicked) return;
    if (showing)
        Instance()->Close();
    else
        Get().Show(texture, title, openFlag);
}
