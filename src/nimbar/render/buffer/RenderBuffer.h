#pragma once
// Named render targets: a framebuffer, the part of it that holds the picture
// (viewport scale), a camera and up to three displays. Exactly one render
// buffer is current at any time and every draw goes to it. Each frame starts
// by binding and clearing "Default" and ends by showing "Default" letterboxed
// in the window.
//
//   RenderBuffer::SetDefaultFormat(displayBits, flags);     // start-up, once
//   RenderBuffer::SetLetterbox(&application);
//   RenderBuffer::CreateDefault(width, height);
//   RenderBuffer::BeginFrame(dt, still);
//     buffer.BeginRender(settings, fade);   ... effects draw into buffer ...
//     RenderBuffer::Bind(buffer.previous.Get());
//   RenderBuffer::EndFrame(0);                              // then swap the window
//   RenderBuffer::Current = nullptr;  RenderBuffer::Default.Release();  // exit, while GL exists
//
// Displays render lazily: what effects put into a display reaches the
// picture at the next bind of any buffer, at the latest in EndFrame. A buffer
// bound again within one frame gets back the viewport it had when it was left.
// Main thread only; GL objects are released while the context exists (the
// destructor releases too, so a buffer must not outlive the context).
#include "nimbar/core/DependencyLink.h"
#include "nimbar/render/buffer/RenderBufferDisplay.h"
#include "nimbar/render/buffer/RenderBufferSettings.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/target/RenderCamera.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/render/target/ViewportRect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct Letterbox;

// A Dependency, so that a buffer naming another as its previous one lets go
// of it when that one is destroyed (buffer effects own their buffers).
class RenderBuffer : public Dependency {
public:
    static constexpr int kDisplayCount = 3;          // slots 0 vector, 1 fluid, 2 particles
    static constexpr int kDisplayRequestShift = 24;  // bit 24 + i of the display bits asks for display i
    static constexpr uint32_t kDefaultExtraFlags =
        FramebufferFlag_Carried | FramebufferFlag_Stencil | FramebufferFlag_Depth | FramebufferFlag_Color;

    // "Default": the render size chosen at start-up. Defined with the engine's
    // globals, at its place in their build order (application/EngineGlobals.cpp).
    static RenderBuffer Default;
    static RenderBuffer* Current;
    static inline FrameClock& Clock = RenderState::clock; // the frame clock lives a room lower

    RenderBuffer();
    ~RenderBuffer() override;
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    // Nothing for a zero side, or for the same size and display bits (new
    // flags alone do nothing). Otherwise releases, creates the framebuffer
    // and the requested displays, and updates the camera.
    void Create(const std::string& name, int width, int height, uint32_t displayBits, uint32_t flags);
    // At the size and flags the settings give on the current screen, with the
    // vector display requested.
    void CreateFromSettings(const std::string& name, const RenderBufferSettings& settings);
    // Releases the buffer; keeps an enabled setup for display `index` and
    // requests that display, or stops requesting it.
    void SetDisplaySetup(int index, DisplaySetup* setup);
    // Display `index`; with `create`, made on first access and marked used
    // (rendered when the buffer is left). Null for a kind without a class.
    RenderBufferDisplay* GetDisplay(int index, bool create);
    // Display `index` no longer counts as drawn into: a display effect that
    // renders it at its own place keeps the buffer from rendering it again.
    void ClearUsedDisplay(int index);
    // Whether the request bits ask for any display.
    bool RequestsDisplays() const;
    // The kind name ("Vector", "Fluid", "Particles") of the first display the
    // request bits ask for that does not exist, null when every one does;
    // textures sample the buffer only then.
    const char* MissingRequestedDisplay() const;
    // The framebuffer and every display; "Default" becomes current first when
    // this buffer is. Display setups and request bits stay.
    void Release();
    // Makes `buffer` (null: "Default") current; returns the previous one.
    static RenderBuffer* Bind(RenderBuffer* buffer);
    // When this buffer remembers a previous one: binds that again and forgets it.
    void RestorePrevious();
    // (0, 0, scaled width, scaled height), each at least one pixel.
    void ApplyViewport() const;
    // A buffer effect's start of frame: re-scale (carrying the picture over
    // unless it clears), copy the camera, import depth, colour and stencil by
    // blit, bind this buffer and clear what was not imported.
    void BeginRender(const RenderBufferSettings& settings, float fade);

    static void BeginFrame(float step, bool still);
    // Overlay flags: OverlayFlags_* (FrameOverlay.h).
    static void EndFrame(uint32_t overlayFlags);

    // Start-up: the layer that owns the display classes hands them down. A
    // buffer that requests displays while there are none is logged once
    // until the classes are set again.
    static void SetDisplayClasses(const DisplayClasses& classes);
    // "Default" is (re)made with the display bits and framebuffer flags that
    // start-up remembered, plus colour, depth and stencil (kDefaultExtraFlags).
    static void SetDefaultFormat(uint32_t displayBits, uint32_t flags);
    static void CreateDefault(int width, int height);
    // Re-creates "Default" at width x height when both are positive and the
    // size differs from both the current buffer's and "Default"'s.
    static void FollowWindowSize(int width, int height);
    // The window's client area and letterbox that EndFrame presents into;
    // without one EndFrame presents nothing.
    static void SetLetterbox(const Letterbox* letterbox);

    // Camera (the arithmetic lives in RenderCamera.h; these use the buffer's size).
    void UpdateCamera(const glm::mat4& model);
    static const glm::mat4& GetInverseView(RenderBuffer& buffer);
    static const glm::mat4& GetInverseMVP(); // of the current buffer
    static void ExtractCameraAngles(RenderCamera& block, RenderBuffer& buffer);

    const std::string& GetName() const { return name; }
    int GetWidth() const { return framebuffer.GetWidth(); }
    int GetHeight() const { return framebuffer.GetHeight(); }
    uint32_t GetDisplayBits() const { return displayBits; }
    uint32_t GetUsedDisplays() const { return usedDisplays; }
    uint32_t GetFrameStamp() const { return frameStamp; }
    const PixelRect& GetSavedViewport() const { return savedViewport; }

    // Current when BeginRender bound this one; buffer effects restore it. Null
    // once that buffer is destroyed.
    DependencyLink<RenderBuffer> previous;
    glm::vec2 viewportScale{1.0f, 1.0f}; // the part of the framebuffer that holds the picture
    Framebuffer framebuffer;             // its name is the buffer's
    RenderCamera camera;

private:
    static constexpr uint32_t kNeverBound = 0xFEFE;

    void Leave();
    void Enter();
    void CreateRequestedDisplays();
    bool NeedsStencilForDepthImport(int32_t depthSetting) const;
    void ImportByBlit(RenderBuffer& source, GLbitfield buffers);
    void DrawOverlay(uint32_t overlayFlags) const;
    static void Present();

    std::string name;
    uint32_t displayBits = 0;  // bits 24..26 request displays 0..2 at creation
    uint32_t usedDisplays = 0; // bit i: display i drawn into since this buffer became current
    uint32_t announcedDisplays = 0; // bit i: the first access to display i was logged (until Release)
    uint32_t frameStamp = kNeverBound; // the frame counter at the last bind
    PixelRect savedViewport;   // the GL viewport when the buffer was last left in this frame
    std::array<std::unique_ptr<RenderBufferDisplay>, kDisplayCount> displays;
    std::array<DisplaySetup*, kDisplayCount> displaySetups{}; // not owned
};
