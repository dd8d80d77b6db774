#include "nimbar/render/buffer/RenderBuffer.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/text/DebugText.h"
#include "nimbar/render/text/FrameOverlay.h"
#include "nimbar/render/target/Letterbox.h"
#include "nimbar/render/target/StencilWrite.h"
#include "nimbar/render/builtin/shCopyColor2D.h"

#include <glad/gl.h>

#include <cmath>

RenderBuffer* RenderBuffer::Current = nullptr;

namespace {

constexpr const char* kDisplayKindNames[RenderBuffer::kDisplayCount] = {"Vector", "Fluid", "Particles"};
// U+E002, an icon glyph of the editor's font, in front of the first-access line.
constexpr const char* kDisplayIcon = "\xEE\x80\x82";

DisplayClasses displayClasses;
// Whether a buffer asked for displays while no classes were installed has
// been logged, since the classes were last set.
bool announcedNoClasses = false;
uint32_t defaultDisplayBits = 0x1000000;
uint32_t defaultFlags = 1024;
const Letterbox* windowLetterbox = nullptr;
float smoothedStep = -1.0f; // of the FPS overlay line

// Code below the render buffers reads the current one through the render state.
RenderTarget CurrentTarget() {
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    return {&buffer.framebuffer, &buffer.camera, buffer.viewportScale};
}
FramebufferSize DefaultSize() { return {RenderBuffer::Default.GetWidth(), RenderBuffer::Default.GetHeight()}; }
[[maybe_unused]] const bool kRenderStateInstalled = (RenderState::Install({&CurrentTarget, &DefaultSize}), true);

bool IsDisplayIndex(int index) { return index >= 0 && index < RenderBuffer::kDisplayCount; }
uint32_t DisplayRequestBit(int index) { return 1u << (RenderBuffer::kDisplayRequestShift + index); }

// round(side x scale), at least one pixel; NaN and huge values never reach the conversion.
int ScaledSide(int side, float scale) {
    const float v = std::round(static_cast<float>(side) * scale);
    if (!(v >= 1.0f)) return 1;
    return v >= static_cast<float>(kMaxFramebufferSide) ? kMaxFramebufferSide : static_cast<int>(v);
}

// The integer part of side x scale, for blit rectangles.
int TruncatedSide(int side, float scale) {
    const float v = static_cast<float>(side) * scale;
    if (!(v >= 0.0f)) return 0;
    return v >= static_cast<float>(kMaxFramebufferSide) ? kMaxFramebufferSide : static_cast<int>(v);
}

// A NaN in either counts as a change.
bool SameScale(const glm::vec2& a, const glm::vec2& b) { return a.x == b.x && a.y == b.y; }

RenderBuffer* SourceOf(int32_t setting) {
    return setting == RenderBufferSource_Default ? &RenderBuffer::Default : RenderBuffer::Current;
}

} // namespace

RenderBuffer::RenderBuffer() = default;

RenderBuffer::~RenderBuffer() {
    Release();
    framebuffer.Destroy();
}

void RenderBuffer::Create(const std::string& name_, int width, int height, uint32_t displayBits_, uint32_t flags) {
    if (width <= 0 || height <= 0 || !IsFramebufferSizeAllowed(name_, width, height)) return;
    if (width == GetWidth() && height == GetHeight() && displayBits_ == displayBits) return;
    Release();
    name = name_;
    displayBits = displayBits_;
    framebuffer.Create(name, width, height, flags);
    CreateRequestedDisplays();
    UpdateCamera(glm::mat4(1.0f));
}

void RenderBuffer::CreateRequestedDisplays() {
    if (!displayClasses.create) {
        // Said once: every texture that samples such a buffer then reads nothing.
        if (RequestsDisplays() && !announcedNoClasses)
            Log::Get().Print("[RenderBuffer] %s requests displays, but no display classes are installed: none is "
                             "made, and textures do not sample it\n",
                             name.c_str());
        announcedNoClasses |= RequestsDisplays();
        return;
    }
    for (int i = 0; i < kDisplayCount; ++i) {
        if (!(displayBits & DisplayRequestBit(i))) continue;
        displays[i] = displayClasses.create(i);
        // With the stored setup: a display requested by one is made here, and
        // the first access later finds it made and never reads the setup.
        if (displays[i]) displays[i]->Create(name, GetWidth(), GetHeight(), displaySetups[i]);
    }
}

void RenderBuffer::CreateFromSettings(const std::string& name_, const RenderBufferSettings& settings) {
    const RenderBufferFormat format = GetRenderBufferFormat(settings, Default.GetWidth(), Default.GetHeight());
    // Always the vector display (slot 0) and no other; the fluid display comes on first access.
    Create(name_, format.width, format.height, DisplayRequestBit(0), format.flags);
}

void RenderBuffer::SetDisplaySetup(int index, DisplaySetup* setup) {
    if (!IsDisplayIndex(index)) return;
    Release();
    if (setup && displayClasses.isEnabled && displayClasses.isEnabled(*setup)) {
        displaySetups[index] = setup;
        displayBits |= DisplayRequestBit(index);
    } else {
        displayBits &= ~DisplayRequestBit(index); // a stored setup stays
    }
}

bool RenderBuffer::RequestsDisplays() const {
    for (int i = 0; i < kDisplayCount; ++i)
        if (displayBits & DisplayRequestBit(i)) return true;
    return false;
}

const char* RenderBuffer::MissingRequestedDisplay() const {
    for (int i = 0; i < kDisplayCount; ++i)
        if ((displayBits & DisplayRequestBit(i)) && !displays[static_cast<size_t>(i)]) return kDisplayKindNames[i];
    return nullptr;
}

RenderBufferDisplay* RenderBuffer::GetDisplay(int index, bool create) {
    if (!IsDisplayIndex(index)) return nullptr;
    if (!create) return displays[index].get();
    if (!displays[index]) {
        // Once per slot: a kind without a class never gets a display, and an
        // effect asks for it every frame.
        if (!(announcedDisplays & (1u << index)))
            Log::Get().Print("%sDisplay %s creation on first access in framebuffer %s\n", kDisplayIcon,
                             kDisplayKindNames[index], name.c_str());
        announcedDisplays |= 1u << index;
        if (displayClasses.create) displays[index] = displayClasses.create(index);
        // The result of Create is the display's own business (it reports its errors).
        if (displays[index]) displays[index]->Create(name, GetWidth(), GetHeight(), displaySetups[index]);
    }
    usedDisplays |= 1u << index;
    return displays[index].get();
}

void RenderBuffer::ClearUsedDisplay(int index) {
    if (IsDisplayIndex(index)) usedDisplays &= ~(1u << index);
}

void RenderBuffer::Release() {
    if (Current == this) Bind(nullptr);
    framebuffer.Destroy();
    // Every display, requested or made on first access: one left behind would
    // survive a re-creation at its old size.
    for (std::unique_ptr<RenderBufferDisplay>& display : displays) display.reset();
    usedDisplays = 0;
    announcedDisplays = 0;
    savedViewport = {};
    name.clear();
}

RenderBuffer* RenderBuffer::Bind(RenderBuffer* buffer) {
    RenderBuffer* previousCurrent = Current;
    if (previousCurrent) previousCurrent->Leave();
    RenderBuffer& next = buffer ? *buffer : Default;
    next.Enter();
    Current = &next;
    return previousCurrent;
}

// Renders what effects put into this buffer's displays, and remembers the
// viewport for a later bind in the same frame.
void RenderBuffer::Leave() {
    for (int i = 0; i < kDisplayCount; ++i)
        if (displays[i] && (usedDisplays & (1u << i))) displays[i]->Render(nullptr, false);
    usedDisplays = 0;
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    savedViewport = {v[0], v[1], v[2], v[3]};
}

void RenderBuffer::Enter() {
    // Re-size first, so that the viewport follows the size the framebuffer has now.
    framebuffer.EnsureTargets();
    const bool boundThisFrame = frameStamp == Clock.frameCounter && savedViewport.width > 0 && savedViewport.height > 0;
    if (boundThisFrame) {
        glViewport(savedViewport.x, savedViewport.y, savedViewport.width, savedViewport.height);
    } else {
        frameStamp = Clock.frameCounter;
        ApplyViewport();
        savedViewport.width = savedViewport.height = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.GetFramebufferId());
}

void RenderBuffer::RestorePrevious() {
    RenderBuffer* buffer = previous.Get();
    if (!buffer) return;
    previous.Set(nullptr);
    Bind(buffer);
}

void RenderBuffer::ApplyViewport() const {
    glViewport(0, 0, ScaledSide(GetWidth(), viewportScale.x), ScaledSide(GetHeight(), viewportScale.y));
}

void RenderBuffer::BeginRender(const RenderBufferSettings& settings, float fade) {
    const glm::vec2 oldScale = viewportScale;
    viewportScale = GetResolutionScale(settings, fade, GetWidth(), GetHeight());
    if (!SameScale(oldScale, viewportScale) && !settings.clear) {
        // The picture so far, re-sampled into the new part of the buffer.
        CopyFramebufferColor(framebuffer, oldScale, viewportScale);
        framebuffer.Swap();
    }
    uint32_t clearMask = settings.clear ? 15u : 0u;
    if (settings.camera != RenderBufferSource_Local) {
        if (RenderBuffer* source = SourceOf(settings.camera)) camera = source->camera;
    }
    // Without a stencil attachment the stencil blit would be dropped silently
    // and later stencil tests would draw unmasked. Added before any import:
    // adding it replaces the depth texture, and with it an imported depth.
    if (settings.stencil != RenderBufferSource_Local || NeedsStencilForDepthImport(settings.depth))
        framebuffer.AddStencil();
    struct Import {
        int32_t setting;
        uint32_t clearBit;
        GLbitfield buffers;
    };
    for (const Import& import : {Import{settings.depth, FramebufferFlag_Depth, GL_DEPTH_BUFFER_BIT},
                                 Import{settings.color, FramebufferFlag_Color, GL_COLOR_BUFFER_BIT},
                                 Import{settings.stencil, FramebufferFlag_Stencil, GL_STENCIL_BUFFER_BIT}}) {
        if (import.setting == RenderBufferSource_Local) continue;
        clearMask &= ~import.clearBit;
        RenderBuffer* source = SourceOf(import.setting);
        // A buffer cannot blit onto itself.
        if (source && source != this) ImportByBlit(*source, import.buffers);
    }
    previous.Set(Bind(this));
    ApplyViewport();
    if (clearMask) {
        framebuffer.SetClearColor(settings.backColor);
        framebuffer.Clear(clearMask);
    }
}

// A depth blit needs the same depth and stencil format on both sides: GL
// refuses a blit from depth-stencil into plain depth with an error and copies
// nothing (Mesa lets it pass because the depth bits agree; stricter drivers
// do not). A buffer with depth that imports it from a buffer with stencil
// therefore takes a stencil attachment too.
bool RenderBuffer::NeedsStencilForDepthImport(int32_t depthSetting) const {
    if (depthSetting == RenderBufferSource_Local) return false;
    const RenderBuffer* source = SourceOf(depthSetting);
    if (!source || source == this) return false;
    const uint32_t own = framebuffer.GetFlags();
    return (own & FramebufferFlag_Depth) && !(own & FramebufferFlag_Stencil) &&
           (source->framebuffer.GetFlags() & FramebufferFlag_Stencil);
}

// Copies depth, colour or stencil of the source's picture into this buffer's
// picture (current sets, each at its own viewport scale).
void RenderBuffer::ImportByBlit(RenderBuffer& source, GLbitfield buffers) {
    const GLuint read = source.framebuffer.GetFramebufferId();
    const GLuint draw = framebuffer.GetFramebufferId();
    if (!read || !draw) return;
    glBlitNamedFramebuffer(read, draw, 0, 0, TruncatedSide(source.GetWidth(), source.viewportScale.x),
                           TruncatedSide(source.GetHeight(), source.viewportScale.y), 0, 0,
                           TruncatedSide(GetWidth(), viewportScale.x), TruncatedSide(GetHeight(), viewportScale.y),
                           buffers, GL_NEAREST);
}

void RenderBuffer::BeginFrame(float step, bool still) {
    Clock.totalTime += step;
    Clock.frameStep = step;
    Clock.frameTime = still ? 0.0f : step;
    Clock.frameCounter += 1;
    RenderState::vectorTotals = {};
    Bind(&Default);
    Default.ApplyViewport();
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // An effect may have left depth writes off: the clear below and this
    // frame's depth test need them.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    // The stencil too: the marks of the last frame's stencil pass would let
    // this frame's StencilIn effects draw there before (or without) a pass of its own.
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glStencilMask(0); // as stencil writing off leaves it
    Default.UpdateCamera(glm::mat4(1.0f));
    if (IsEditorGridOn()) DrawEditorGrid();
}

void RenderBuffer::EndFrame(uint32_t overlayFlags) {
    // Ends stencil writing completely (colour and depth writes back), and the test.
    SetStencilWrite(false, nullptr);
    Bind(nullptr);
    Default.ApplyViewport();
    Default.DrawOverlay(overlayFlags);
    // A NaN frame time counts as not 0.
    if (!(Clock.frameTime == 0.0f)) Clock.decayIndex = (Clock.decayIndex + 1) % 32;
    Present();
    glFlush();
}

void RenderBuffer::DrawOverlay(uint32_t overlayFlags) const {
    if (!overlayFlags) return;
    const std::vector<OverlayLine> lines =
        GetOverlayLines(overlayFlags, Clock.frameStep, smoothedStep, GetWidth(), GetHeight());
    for (size_t i = 0; i < lines.size(); ++i)
        DrawDebugText(16.0f, 16.0f * static_cast<float>(i + 1), lines[i].color, lines[i].text);
}

// "Default" into the window's letterbox, its colours clamped to 0..1.
void RenderBuffer::Present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!windowLetterbox) return;
    const Letterbox& box = *windowLetterbox;
    if (box.HasBars()) {
        glViewport(box.clientX, box.clientY, box.clientWidth, box.clientHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(box.viewportX, box.viewportY, box.viewportWidth, box.viewportHeight);
    if (!Default.framebuffer.IsCreated()) return;
    shCopyColor2D& copy = GetCopyColor2D();
    copy.BeginTextured(Default.framebuffer.GetColorTexture(), {1.0f, 1.0f});
    copy.maxColor = {1.0f, 1.0f, 1.0f, 1.0f};
    if (copy.maxColorLocation >= 0) glUniform4f(copy.maxColorLocation, 1.0f, 1.0f, 1.0f, 1.0f);
    copy.DrawQuad();
    copy.End();
}

void RenderBuffer::SetDisplayClasses(const DisplayClasses& classes) {
    displayClasses = classes;
    announcedNoClasses = false;
}

void RenderBuffer::SetDefaultFormat(uint32_t displayBits, uint32_t flags) {
    defaultDisplayBits = displayBits;
    defaultFlags = flags;
}

void RenderBuffer::CreateDefault(int width, int height) {
    Default.Create("Default", width, height, defaultDisplayBits, defaultFlags | kDefaultExtraFlags);
}

void RenderBuffer::FollowWindowSize(int width, int height) {
    const bool sameAsCurrent = Current && Current->GetWidth() == width && Current->GetHeight() == height;
    const bool sameAsDefault = Default.GetWidth() == width && Default.GetHeight() == height;
    if (width > 0 && height > 0 && !sameAsCurrent && !sameAsDefault) CreateDefault(width, height);
}

void RenderBuffer::SetLetterbox(const Letterbox* letterbox) { windowLetterbox = letterbox; }

void RenderBuffer::UpdateCamera(const glm::mat4& model) {
    ::UpdateCamera(camera, model, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

const glm::mat4& RenderBuffer::GetInverseView(RenderBuffer& buffer) { return ::GetInverseView(buffer.camera); }

const glm::mat4& RenderBuffer::GetInverseMVP() { return GetInverseMvp((Current ? *Current : Default).camera); }

void RenderBuffer::ExtractCameraAngles(RenderCamera& block, RenderBuffer& buffer) {
    ::ExtractCameraAngles(block, buffer.camera);
}
