#pragma once
// The lines RenderBuffer::EndFrame can write over the picture, chosen by its
// overlay flags; no GL here (EndFrame draws them with DrawDebugText at x 16,
// y 16 x line number).
//
//   float smoothed = -1.0f;                       // kept from frame to frame
//   for (const OverlayLine& line : GetOverlayLines(flags, step, smoothed, w, h)) ...
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

enum OverlayFlags_ : uint32_t {
    OverlayFlags_Fps = 0x1,            // "%.1f FPS" of the smoothed frame step
    OverlayFlags_SceneSize = 0x2,      // "Scene: %dx%d" of the current buffer
    OverlayFlags_PackageCreation = 0x4 // "QX_PACKAGE_CREATION" in red
};

struct OverlayLine {
    std::string text;
    glm::vec4 color;
};

// Lines in the order FPS, scene size, package creation; an absent line takes
// no place. The FPS line smooths the step: the step itself while `smoothedStep`
// is negative, else 0.95 x smoothed + 0.05 x step.
std::vector<OverlayLine> GetOverlayLines(uint32_t flags, float frameStep, float& smoothedStep, int sceneWidth,
                                         int sceneHeight);

// Green from 59.5 frames per second, orange above 29.5, red below (and NaN).
glm::vec4 GetFpsColor(float fps);
