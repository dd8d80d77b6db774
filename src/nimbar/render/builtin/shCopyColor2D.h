#pragma once
// Copies a texture to the viewport, keeping its aspect ratio on request.
//
//   copy.BeginTextured(texture, {1, 1});   // its own Begin does nothing
//   copy.DrawQuad(DrawRectFlags_HeightFromTexture | DrawRectFlags_AnchorTop);
//   copy.End();                            // unbinds the texture
//   GLuint copied = CopyFramebufferColor(fb, {1, 1}, {1, 1});   // one set into the other
//
// Output: clamp(texture(iChannel0, TexCoords) x vMulColor + vAddColor, 0, vMaxColor).
// The engine keeps one process-wide instance (BuiltinShaders.h).
#include "nimbar/render/shader/shShader2D.h"

#include <glad/gl.h>
#include <glm/vec2.hpp>

class Framebuffer;

class shCopyColor2D : public shShader2D {
public:
    static constexpr const char* kFragmentName = "shCopyColor2D_frag_glsl";

    void Init() override;
    void Begin() override {} // begun with BeginTextured, or shShader2D::Begin and a bound texture
    void End() override;
    // A unit rectangle anchored at the side the flags name, fitted to the texture.
    void DrawQuad(int flags = DrawRectFlags_None) override;
    // With DrawRectFlags_WidthFromTexture or _HeightFromTexture the rectangle
    // takes the pixel aspect of the texture bound to GL_TEXTURE_2D.
    void DrawRect(int flags, float x, float y, float width, float height) override;
};

// Copies the framebuffer's current set's colour into its other set with the
// built-in copy program (reading the part sourceScale holds, writing the part
// targetScale gives) and returns the other set's colour texture. Makes a
// single-buffered framebuffer double-buffered without a warning; leaves the
// binding and viewport as they were and the depth test off.
GLuint CopyFramebufferColor(Framebuffer& framebuffer, const glm::vec2& sourceScale, const glm::vec2& targetScale);
