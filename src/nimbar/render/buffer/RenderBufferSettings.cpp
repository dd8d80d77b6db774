/*
 * Turns a buffer effect's settings into plain numbers: one function gives the pixel size and
 * framebuffer flags, the other the fraction of each side that is drawn. Both depend on their
 * arguments alone. For the size, each axis is resolved by itself, then the aspect rule may replace
 * the width, and last a zero side sends both back to the screen size.
 */
#include "nimbar/render/buffer/RenderBufferSettings.h"

#include "nimbar/render/target/Framebuffer.h"

#include <algorithm>

namespace {

// The integer part of a side, within 0..kMaxFramebufferSide; NaN gives 0.
int Side(float v) {
    // Negated so that NaN, which fails every comparison, also returns here and never reaches the
    // cast, where it would be undefined.
    if (!(v >= 1.0f)) return 0;
    if (v >= static_cast<float>(kMaxFramebufferSide)) return kMaxFramebufferSide;
    return static_cast<int>(v);
}

constexpr uint32_t kColorAndDepth = FramebufferFlag_Color | FramebufferFlag_Depth;
constexpr uint32_t kColorFormatFlags[4] = {0, FramebufferFlag_Byte, FramebufferFlag_HalfFloat, FramebufferFlag_Float};

// One axis: a pixel size, else a unit size that follows the screen height.
int AxisSize(float pixels, float units, int screenHeight, uint32_t followFlag, uint32_t& flags) {
    // A size such as 0.5 is positive but has integer part 0, so it falls through to the unit size.
    if (pixels > 0.0f && Side(pixels) != 0) return Side(pixels);
    if (units > 0.0f) {
        flags |= followFlag;
        return Side(units * static_cast<float>(screenHeight));
    }
    return 0;
}

// max(minimum, integer part of side x scale) / side, at most 1.
float AxisScale(int side, float scale, int minimum) {
    // Side 100 at scale 0.1 gives 10 pixels, raised to a minimum of 16, so 0.16. Side 8 would give
    // 2, hence the cap.
    const int pixels = std::max(minimum, Side(static_cast<float>(side) * scale));
    return std::min(1.0f, static_cast<float>(pixels) / static_cast<float>(side));
}

} // namespace

RenderBufferFormat GetRenderBufferFormat(const RenderBufferSettings& s, int screenWidth, int screenHeight) {
    RenderBufferFormat format;
    format.flags = kColorAndDepth;
    format.width = AxisSize(s.sizePixel.x, s.sizeUnit.x, screenHeight, FramebufferFlag_WidthFromScreenHeight,
                            format.flags);
    format.height = AxisSize(s.sizePixel.y, s.sizeUnit.y, screenHeight, FramebufferFlag_HeightFromScreenHeight,
                             format.flags);
    if (s.keepRatio) {
        // Uses the height already resolved above: 540 on a 1920 x 1080 screen gives a width of
        // 960.
        format.width = screenHeight > 0 ? Side(static_cast<float>(format.height) * static_cast<float>(screenWidth) /
                                               static_cast<float>(screenHeight))
                                        : 0;
        format.flags |= FramebufferFlag_WidthFromAspect;
    }
    if (format.width == 0 || format.height == 0) {
        format.width = screenWidth;
        format.height = screenHeight;
    }
    if (s.repeatUv) format.flags |= FramebufferFlag_Repeat;
    if (!s.interpColor) format.flags |= FramebufferFlag_Nearest;
    if (s.shadowMap) format.flags |= FramebufferFlag_DepthOnly;
    if (s.colorFormat >= 0 && s.colorFormat < 4) format.flags |= kColorFormatFlags[s.colorFormat];
    return format;
}

glm::vec2 GetResolutionScale(const RenderBufferSettings& s, float fade, int width, int height) {
    const float lod = s.lodModuloFade ? s.lodViewport * fade : s.lodViewport;
    // The size test also keeps AxisScale from dividing by zero.
    if (!(lod < 1.0f) || width <= 0 || height <= 0) return {1.0f, 1.0f};
    return {AxisScale(width, lod, 16), AxisScale(height, lod, 9)};
}
