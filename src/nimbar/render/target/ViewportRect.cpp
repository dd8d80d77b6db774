/*
 * Converts between fractions of the current picture and GL viewports, flipping y because GL counts
 * from the bottom. Apply and GetViewportRect take the picture size from RenderState on each call,
 * so the same fractions follow a buffer that changes size. ComposeViewportRect works on fractions
 * alone and needs no picture.
 */
#include "nimbar/render/target/ViewportRect.h"

#include "nimbar/render/target/RenderState.h"

#include <glad/gl.h>

#include <algorithm>

namespace {

// Integer part of v + 0.5 within lo..hi. Clamping happens in float first, so
// NaN and out-of-range values never reach the conversion (NaN gives lo).
int RoundClamped(float v, int lo, int hi) {
    const float t = v + 0.5f;
    if (!(t >= static_cast<float>(lo))) return lo;
    if (t >= static_cast<float>(hi)) return hi;
    return std::clamp(static_cast<int>(t), lo, hi);
}

bool AllEqual(const ViewportRect& r, float v) { return r.x0 == v && r.y0 == v && r.x1 == v && r.y1 == v; }

glm::vec2 CurrentPictureSize() {
    const RenderTarget target = RenderState::GetTarget();
    return PictureSize(target.framebuffer->GetWidth(), target.framebuffer->GetHeight(), target.viewportScale);
}

} // namespace

glm::vec2 PictureSize(int width, int height, const glm::vec2& viewportScale) {
    // std::max(1, NaN) keeps the 1: the comparison with NaN is false.
    return {std::max(1.0f, static_cast<float>(width) * viewportScale.x),
            std::max(1.0f, static_cast<float>(height) * viewportScale.y)};
}

PixelRect ViewportRect::ToPixels(const glm::vec2& picture) const {
    const int wi = RoundClamped(picture.x, 1, 65535);
    const int hi = RoundClamped(picture.y, 1, 65535);
    // The near edges stop one pixel short of the far side and the far edges start one past the
    // near ones, which keeps width and height at 1 or more. On an 800 x 600 picture (0.25, 0.25,
    // 0.75, 0.5) gives left 200, bottom 300, right 600, top 450, so {200, 300, 400, 150}.
    const int left = RoundClamped(x0 * picture.x, 0, wi - 1);
    const int bottom = RoundClamped((1.0f - y1) * picture.y, 0, hi - 1);
    const int right = RoundClamped(x1 * picture.x, left + 1, wi);
    const int top = RoundClamped((1.0f - y0) * picture.y, bottom + 1, hi);
    return {left, bottom, right - left, top - bottom};
}

ViewportRect ViewportRect::FromPixels(const PixelRect& v, const glm::vec2& picture, bool yUp) {
    const float left = static_cast<float>(v.x) / picture.x;
    const float right = static_cast<float>(v.x + v.width) / picture.x;
    const float bottom = static_cast<float>(v.y) / picture.y;
    const float top = static_cast<float>(v.y + v.height) / picture.y;
    // The upper GL edge becomes the smaller y when y runs down: bottom 0.5 and top 0.75 give y0
    // 0.25 and y1 0.5.
    if (yUp) return {left, bottom, right, top};
    return {left, 1.0f - top, right, 1.0f - bottom};
}

void ViewportRect::Apply() const {
    const PixelRect p = ToPixels(CurrentPictureSize());
    glViewport(p.x, p.y, p.width, p.height);
}

ViewportRect GetViewportRect(bool yUp) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return ViewportRect::FromPixels({v[0], v[1], v[2], v[3]}, CurrentPictureSize(), yUp);
}

ViewportRect ComposeViewportRect(const ViewportRect& parent, const ViewportRect& child, const ViewportRect* fallback) {
    // With no fallback an all-zero child goes on to the arithmetic below and shrinks to the
    // parent's (x0, y0) corner.
    if (fallback && AllEqual(child, 0.0f)) return *fallback;
    if (AllEqual(child, 1.0f)) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = parent.x1 - parent.x0;
    const float h = parent.y1 - parent.y0;
    // Parent (0.5, 0, 1, 1) with child (0.5, 0.5, 1, 1) gives (0.75, 0.5, 1, 1).
    return {parent.x0 + child.x0 * w, parent.y0 + child.y0 * h, parent.x0 + child.x1 * w, parent.y0 + child.y1 * h};
}
