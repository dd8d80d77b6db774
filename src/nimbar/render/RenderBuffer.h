#pragma once
// Named render targets. Exactly one render buffer is current at any time and
// every draw goes to it; each frame starts by binding and clearing "Default"
// and ends by showing "Default" letterboxed in the window.
//
//   RenderBuffer::SetDefaultFormat(displayBits, flags);  // start-up, once
//   RenderBuffer::CreateDefault(width, height);
//   RenderBuffer::BeginFrame(dt, still);   ... effects draw ...   RenderBuffer::EndFrame(0);
//
// Minimal form: a colour and depth-stencil target at the buffer's size, shown
// with a blit. Displays, cameras and the built-in copy program come later.
#include "nimbar/render/RenderCamera.h"

#include <cstdint>
#include <string>

struct Letterbox;

// The frame clock: read by shader programs and effects.
struct FrameClock {
    double totalTime = 0.0;    // seconds since start-up (sum of frame steps)
    float frameStep = 0.0f;    // seconds
    float frameTime = 0.0f;    // the step, or 0 on a still frame (timeline not playing)
    uint32_t frameCounter = 0;
    int decayIndex = 0;        // 0..31, advanced after every frame whose time is not 0
};

class RenderBuffer {
public:
    static RenderBuffer Default; // "Default": the render size chosen at start-up
    static RenderBuffer* Current;
    static FrameClock Clock;

    RenderBuffer() = default;
    ~RenderBuffer();
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    void Create(const std::string& name, int width, int height, uint32_t displayBits, uint32_t flags);
    void Release();
    // Makes `buffer` (null: "Default") current; returns the previous one.
    static RenderBuffer* Bind(RenderBuffer* buffer);
    void ApplyViewport() const;

    static void BeginFrame(float step, bool still);
    static void EndFrame(uint32_t overlayFlags);

    // "Default" is (re)made with the display bits and framebuffer flags that
    // start-up remembered, plus colour, depth and stencil (0x40000007).
    static void SetDefaultFormat(uint32_t displayBits, uint32_t flags);
    static void CreateDefault(int width, int height);
    // Re-creates "Default" at width x height when both are positive and the
    // size differs from both the current buffer's and "Default"'s.
    static void FollowWindowSize(int width, int height);

    // The window's client area and letterbox that EndFrame presents into.
    static void SetLetterbox(const Letterbox* letterbox);

    // Camera (the arithmetic lives in RenderCamera.h; these use the buffer's size).
    void UpdateCamera(const glm::mat4& model);
    static const glm::mat4& GetInverseView(RenderBuffer& buffer);
    static const glm::mat4& GetInverseMVP(); // of the current buffer
    static void ExtractCameraAngles(RenderCamera& block, RenderBuffer& buffer);

    glm::vec2 viewportScale{1.0f, 1.0f}; // the part of the framebuffer that holds the picture
    RenderCamera camera;

    const std::string& GetName() const { return name; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

private:
    std::string name;
    int width = 0;
    int height = 0;
    uint32_t displayBits = 0;
    uint32_t framebuffer = 0; // GL names
    uint32_t colorTexture = 0;
    uint32_t depthStencil = 0;
};
