#pragma once
// Draws one picture into the current render buffer: an image file, another
// effect's output buffer (by its Name), a texture variable or any name a
// texture resolves.
//
//   fx->SetState(1);        // OnStartDemo: both pictures resolved in the effect's timeline
//   fx->ExternalUpdate();   // OnUpdate: drawn in 2D or 3D mode
//   fx->SetState(0);        // OnKillDemo: the 3D quad's buffers deleted
//
// 2D mode ("ImageMode" 0): a rectangle of the viewport ("2d/ScreenPos" its
// centre from -1 to 1, "2d/ScreenSize" one cell's width), or the whole
// viewport ("2d/Fullscreen"), showing "Uv/Size" cells from cell "Uv/Pos" of a
// "Uv/Partition" grid of the picture; alpha from one channel ("Alpha
// Channel", taken modulo 4) of a second picture when there is one; the
// picture's aspect kept ("KeepRatioY" wins over "KeepRatioX") or repeated
// around the rectangle ("RepeatUV").
// 3D mode: a quad placed by "3d/Transform" in the scene of the buffer's
// camera, optionally turned towards it ("3d/Billboard").
// Both: colour = fade x "Intensity" x (picture x "ColorMul" + "ColorAdd"),
// blended by "ColorBlend"; "Stencil" keeps pixels whose stencil value is 1;
// "Glow" draws through the glow of the buffer's vector display.
//
// An image that samples a buffer effect's buffer must draw after the target
// is back on another buffer: GL cannot sample the buffer it draws into.
// A picture from a buffer that the image shows once (not repeated, cells
// within the grid) is sampled clamped to its edges, whatever the buffer's
// wrap: its last column and row keep their own colour.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/texture/Texture.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <string>

class VectorDisplay;

class fxImage : public FxClass<fxImage, fxBase> {
public:
    static constexpr const char* kClassName = "fxImage";

    explicit fxImage(FxClassInfo* info);
    ~fxImage() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxImage& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;
    // Older files: "ScreenPos", "ScreenSize" and "Fullscreen" without their "2d/" group.
    void RenameLegacyAttribute(std::string& name) override;

    Texture image;      // "PNG File" / "FX Buffer"
    Texture alphaImage; // "Alpha PNG File" / "Alpha FX Buffer"
    glm::ivec2 partition{1, 1};
    glm::ivec2 cellPosition{0, 0};
    glm::ivec2 cellSpan{1, 1};
    glm::vec2 screenPosition{0.0f, 0.0f};
    glm::vec4 colorMul{1.0f};
    glm::vec4 colorAdd{0.0f};
    float intensity = 1.0f;
    float glowBrightness = 1.0f;
    float savedDisplayBrightness = 1.0f; // the display's "Color Brightness" while the glow is drawn
    int32_t colorBlend = 1;              // "Alpha*Copy"
    int32_t imageMode = 0;               // 0 2D, 1 3D
    int32_t alphaChannel = 0;            // 0 alpha, 1 red, 2 green, 3 blue (modulo 4)
    float screenSize = 0.5f;
    uint8_t fullscreen = 0;
    rvTransform3D transform3d;
    GLuint quadBuffer = 0;
    GLuint quadVertexArray = 0;
    uint8_t depthTest = 0;
    uint8_t culling = 0;
    uint8_t billboard = 0;
    uint8_t keepRatioX = 0;
    uint8_t keepRatioY = 1;
    uint8_t repeat = 0;
    uint8_t glow = 0;
    uint8_t stencil = 0;

private:
    bool ShowsPictureOnce() const;
    void Draw2d();
    void Draw3d();
    void CreateQuad();
    void DeleteQuad();
    // The quad's six vertices (position, texture coordinate) placed for a W x H picture.
    void UploadQuad(int width, int height);
    glm::mat4 PlaceQuad();
    // The current buffer's vector display with its brightness set to
    // "GlowBrightness" (the one it had is kept); null without a display.
    VectorDisplay* BeginGlow();
    void EndGlow(VectorDisplay& display, GLuint caller);
};
