/*
 * Builds the overlay's text lines and colours from the flags; the smoothed step lives with the
 * caller and changes only while the FPS flag is set.
 */
#include "nimbar/render/text/FrameOverlay.h"

#include "nimbar/core/Log.h"

namespace {

const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kOrange{1.0f, 0.5f, 0.0f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

} // namespace

glm::vec4 GetFpsColor(float fps) {
    if (fps >= 59.5f) return kGreen;
    if (fps > 29.5f && fps < 59.5f) return kOrange;
    return kRed;
}

std::vector<OverlayLine> GetOverlayLines(uint32_t flags, float frameStep, float& smoothedStep, int sceneWidth,
                                         int sceneHeight) {
    std::vector<OverlayLine> lines;
    if (flags & OverlayFlags_Fps) {
        // Averages steps, not rates: smoothed 0.02 and a step of 0.01 give 0.0195, shown as 51.3
        // FPS in orange.
        smoothedStep = smoothedStep < 0.0f ? frameStep : 0.95f * smoothedStep + 0.05f * frameStep;
        const float fps = 1.0f / smoothedStep;
        lines.push_back({FormatString("%.1f FPS", static_cast<double>(fps)), GetFpsColor(fps)});
    }
    if (flags & OverlayFlags_SceneSize) lines.push_back({FormatString("Scene: %dx%d", sceneWidth, sceneHeight), kGreen});
    if (flags & OverlayFlags_PackageCreation) lines.push_back({"QX_PACKAGE_CREATION", kRed});
    return lines;
}
