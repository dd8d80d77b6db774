#pragma once
// The output settings a buffer effect gives its render buffer, and the
// arithmetic RenderBuffer makes of them (no GL here).
//
//   RenderBufferFormat format = GetRenderBufferFormat(settings, screenWidth, screenHeight);
//   glm::vec2 scale = GetResolutionScale(settings, fade, width, height);
//
// Defaults are those of a new buffer effect: a buffer of the screen size that
// follows the screen, kept between frames (no clear).
#include <glm/glm.hpp>

#include <cstdint>

// Where a buffer takes its camera, stencil, colour or depth from.
enum RenderBufferSource : int32_t {
    RenderBufferSource_Local = 0,
    RenderBufferSource_Default = 1, // the "Default" render buffer
    RenderBufferSource_Current = 2, // the buffer current when the effect starts drawing
};

struct RenderBufferSettings {
    int32_t colorFormat = 0; // 0 default (8-bit), 1 uint8, 2 float16, 3 float32
    int32_t camera = RenderBufferSource_Local;
    int32_t stencil = RenderBufferSource_Local;
    int32_t color = RenderBufferSource_Local;
    int32_t depth = RenderBufferSource_Local;
    glm::vec2 sizePixel{0.0f, 0.0f};          // pixels; wins over sizeUnit where its integer part is not 0
    glm::vec2 sizeUnit{1.0f, 1.0f};           // units of the screen height
    glm::vec4 backColor{0.0f, 0.0f, 0.0f, 1.0f}; // the clear colour
    float lodViewport = 1.0f;                  // resolution scale, 0..1
    uint8_t lodModuloFade = 0;                 // the resolution scale also follows the effect's fade
    uint8_t keepRatio = 1;                     // width = height x screen aspect, following the screen
    uint8_t interpColor = 1;                   // linear colour filtering (else nearest)
    uint8_t shadowMap = 0;                     // a depth-only buffer
    uint8_t repeatUv = 1;                      // colour wraps (else clamps)
    uint8_t clear = 0;                         // cleared each frame, except what is imported
};

struct RenderBufferFormat {
    int width = 0;
    int height = 0;
    uint32_t flags = 0; // framebuffer flags
};

// Size and framebuffer flags of a buffer made from `settings` on a screen of
// screenWidth x screenHeight: pixel sizes are fixed, unit sizes follow the
// screen height, KeepRatio follows the screen aspect; a side left at 0 makes
// the whole buffer the screen size. Sides are at most kMaxFramebufferSide.
RenderBufferFormat GetRenderBufferFormat(const RenderBufferSettings& settings, int screenWidth, int screenHeight);

// The part of a width x height buffer that holds its picture: LodViewport
// (times `fade` with LodModuloFade) of each side, at least 16 x 9 pixels and
// at most the whole buffer; (1, 1) from a scale of 1 up or one that is not a number.
glm::vec2 GetResolutionScale(const RenderBufferSettings& settings, float fade, int width, int height);
