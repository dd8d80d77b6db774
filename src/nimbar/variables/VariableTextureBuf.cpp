/*
 * Backs a variable with its own framebuffer and exposes the result as the variable's texture. The
 * constructor settles the size and links the two; after that an image file can be drawn in, the
 * viewer refreshed, and the texture's settings loaded or saved.
 */
#include "nimbar/variables/VariableTextureBuf.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/render/texture/TextureViewer.h"
#include "nimbar/variables/TextureBlocks.h"

VariableTextureBuf::VariableTextureBuf(const char* name_, int width, int height) : VariableItem(kTypeCode, name_) {
    SetElementNames("");
    textures = &texture;
    uint32_t flags = FramebufferFlag_Color;
    const FramebufferSize screen = RenderState::GetScreenSize();
    // Each side is decided on its own: width 0 and height 1200 on a screen 1920 wide give 1920 x
    // 1200, with only the width flag added.
    if (width < 1) {
        width = screen.width;
        flags |= FramebufferFlag_WidthFromScreenHeight;
    }
    if (height < 1) {
        height = screen.height;
        flags |= FramebufferFlag_HeightFromScreenHeight;
    }
    framebuffer.Create(name, width, height, flags);
    texture.Clear();
    texture.AttachFramebuffer(&framebuffer);
}

void VariableTextureBuf::LoadJson(const Json::Value& v) { LoadTextureBlocks(texture, v); }

void VariableTextureBuf::SaveJson(Json::Value& v) const { SaveTextureBlocks(texture, v); }

void VariableTextureBuf::RefreshViewer() {
    if (viewerOpen) TextureViewer::Get().Show(texture, name.c_str(), &viewerOpen);
}

bool VariableTextureBuf::LoadImage(const char* path) {
    if (!path) return false;
    Texture image;
    // The file loads before the framebuffer is bound, so a failure returns with nothing drawn and
    // no binding to restore.
    if (!image.SetFile(path)) return false;
    Framebuffer::SavedBinding saved;
    framebuffer.Bind(saved, 0, {1.0f, 1.0f});
    shCopyColor2D& copy = GetCopyColor2D();
    copy.BeginTextured(image.GetGLTexture(nullptr, false), {1.0f, 1.0f});
    copy.DrawQuad();
    copy.End();
    framebuffer.Unbind(saved);
    return true;
}
