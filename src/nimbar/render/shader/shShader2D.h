#pragma once
// Screen-space passes: a full-screen quad or an anchored rectangle with
// texture coordinates that can be scaled, shifted and rotated, colour
// controls (multiply, add, clamp) and GL state saved and restored around the pass.
//
//   program.Begin();                       // saves and turns off depth test, blending, culling
//   program.mulColor = {1, 0.5f, 0.5f, 1}; // after Begin, which resets them
//   program.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0, 0, 0.5f, 0.5f);
//   program.End();                         // turns back on what Begin found on
//
// Viewport units run 0..1 left to right and top to bottom. Every 2D program
// draws the one shared quad, created by the first Init and released with
// ReleaseSharedQuad at shutdown, while the context exists.
#include "nimbar/render/shader/shShader.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>

class VertexArray;

enum DrawRectFlags_ : int {
    DrawRectFlags_None = 0,
    DrawRectFlags_WidthFromTexture = 0x1,  // shCopyColor2D: width follows the texture's aspect
    DrawRectFlags_HeightFromTexture = 0x2, // shCopyColor2D: height follows the texture's aspect
    DrawRectFlags_AnchorLeft = 0x4,        // x is the left edge (else the centre)
    DrawRectFlags_AnchorRight = 0x8,       // x is the right edge
    DrawRectFlags_AnchorTop = 0x10,        // y is the top edge (else the centre)
    DrawRectFlags_AnchorBottom = 0x20,     // y is the bottom edge
    DrawRectFlags_Cover = 0x40,            // the quad covers the viewport; the texture stays on the rectangle
};

class shShader2D : public shShader {
public:
    static constexpr const char* kVertexName = "shShader2D_vert_glsl";
    // The shared vertex stages, named apart from the "kVertexText" that derived
    // programs keep in their own files: a member of that name would hide it there.
    // The default one: "TexCoords" = the quad's texture coordinate x "vTexLod".
    static const char* const kTexCoordsVertexText;
    // A vertex stage for passes that work in pixels: "fragCoord" = the quad's
    // texture coordinate x "iResolution".
    static const char* const kPixelVertexText;

    void Init() override;
    void Begin() override;
    void End() override;
    int GetKind() const override { return ShaderKind_2D; }
    // The full-screen quad; `flags` are for subclasses that anchor the picture.
    virtual void DrawQuad(int flags = DrawRectFlags_None);
    // Pixels of the viewport read at Begin; a negative width or height spans the viewport.
    virtual void DrawRectPixels(int flags, int x, int y, int width, int height);
    virtual void DrawRect(int flags, float x, float y, float width, float height);

    // Begin with `texture` on unit 0 and its coordinates scaled by `texLodScale`.
    void BeginTextured(uint32_t texture, glm::vec2 texLodScale);

    // The six vertices (x, y, u, v) DrawRect draws, in the shared quad's order,
    // with this program's texture scale, offset and angle.
    std::array<float, 24> GetRectVertices(int flags, float x, float y, float width, float height) const;

    static const VertexArray* GetSharedQuad();
    static void ReleaseSharedQuad();

    // Users may change these between Begin and a draw (Begin resets them) and
    // upload the colours through the locations.
    int addColorLocation = -1;
    glm::vec4 addColor{0.0f, 0.0f, 0.0f, 0.0f};
    int mulColorLocation = -1;
    glm::vec4 mulColor{1.0f, 1.0f, 1.0f, 1.0f};
    int maxColorLocation = -1;
    glm::vec4 maxColor{9999.0f, 9999.0f, 9999.0f, 1.0f}; // the output is clamped to it: alpha never above 1
    int texLodLocation = -1;
    glm::vec2 texLod{1.0f, 1.0f};    // the vertex stage scales texture coordinates by it
    float texAngle = 0.0f;           // radians, applied by DrawRect
    glm::vec2 texScale{1.0f, 1.0f};  // about the anchor
    glm::vec2 texOffset{0.0f, 0.0f};

protected:
    void OnCompiled() override; // the colour and vTexLod locations
    void UploadColors() const;
    void DrawVertices(const float* vertices) const;

    int savedDepthTest = 0; // enable states found by Begin
    int savedBlend = 0;
    int savedCullFace = 0;
};
