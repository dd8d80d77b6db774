#pragma once
// What drawing code below the render buffers reads of them: the target that
// drawing goes to now, the size of "Default" (the screen size of
// screen-relative framebuffers) and the frame clock. Render buffers
// (buffer/RenderBuffer.h) are a higher room: they own this state, install the
// two queries once at static initialisation and advance the clock each frame,
// so programs, framebuffers and viewport rectangles never include them.
//
//   RenderTarget target = RenderState::GetTarget();   // the current buffer, else "Default"
//   glm::mat4 mvp = target.camera->mvp;
//   float seconds = static_cast<float>(RenderState::clock.totalTime);
//
// Without render buffers in the program the target is an empty framebuffer
// with a default camera, and the screen size is 0 x 0.
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/target/RenderCamera.h"

#include <glm/vec2.hpp>

#include <cstdint>

// The frame clock: read by shader programs and effects; RenderBuffer::BeginFrame
// and EndFrame advance it.
struct FrameClock {
    double totalTime = 0.0;    // seconds since start-up (sum of frame steps)
    float frameStep = 0.0f;    // seconds
    float frameTime = 0.0f;    // the step, or 0 on a still frame (timeline not playing)
    uint32_t frameCounter = 0;
    int decayIndex = 0;        // 0..31, advanced after every frame whose time is not 0
};

// What the vector displays drew in this frame: each render adds its counts,
// RenderBuffer::BeginFrame sets them back to 0.
struct VectorFrameTotals {
    int dots = 0;
    int segments = 0;
    int triangles = 0;
};

// The parts of a render buffer that drawing reads; never null.
struct RenderTarget {
    Framebuffer* framebuffer;
    RenderCamera* camera;
    glm::vec2 viewportScale; // the part of the framebuffer that holds the picture
};

struct RenderTargetQueries {
    RenderTarget (*current)() = nullptr; // the current render buffer, else "Default"
    FramebufferSize (*screenSize)() = nullptr; // "Default"'s size
};

class RenderState {
public:
    static inline FrameClock clock;
    static inline VectorFrameTotals vectorTotals;

    // Render buffers install their queries; another call replaces them.
    static void Install(const RenderTargetQueries& queries);
    static RenderTarget GetTarget();
    static FramebufferSize GetScreenSize();
};
