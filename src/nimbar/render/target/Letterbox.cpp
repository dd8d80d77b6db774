#include "nimbar/render/target/Letterbox.h"

#include "nimbar/core/SafeRound.h"

#include <algorithm>

namespace {
int EvenDown(int v) { return (v & 1) ? v - 1 : v; }
// Sizes come from typed options: a huge width or a tiny ratio must not turn
// into a float that no int can hold.
int Side(float v) { return TruncateToInt32Saturated(v); }
} // namespace

void Letterbox::UpdateViewport() {
    // A client area is never smaller than nothing; a size typed on the
    // command line, before the window exists, may be.
    const int width = std::max(clientWidth, 0), height = std::max(clientHeight, 0);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float r = ratio;
    if (r <= 0.0f || w / h == r) {
        viewportX = clientX;
        viewportY = clientY;
        viewportWidth = width;
        viewportHeight = height;
    } else if (r > w / h) { // bars above and below
        viewportWidth = width;
        viewportHeight = Side(w / r);
        viewportX = clientX;
        viewportY = clientY + (height - viewportHeight) / 2;
    } else { // bars left and right
        viewportWidth = Side(h * r);
        viewportHeight = height;
        viewportX = clientX + (width - viewportWidth) / 2;
        viewportY = clientY;
    }
    if (fixedRenderWidth > 0.0f && r > 0.0f) {
        renderWidth = Side(fixedRenderWidth);
        renderHeight = Side(fixedRenderWidth / r);
    } else {
        renderWidth = viewportWidth;
        renderHeight = viewportHeight;
    }
    renderWidth = EvenDown(renderWidth);
    renderHeight = EvenDown(renderHeight);
    viewportWidth = EvenDown(viewportWidth);
    viewportHeight = EvenDown(viewportHeight);
}
