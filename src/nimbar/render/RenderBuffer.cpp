/*
 * Owns the off-screen targets the engine draws into, and carries a frame from its first clear to
 * the window. BeginFrame advances the shared clock, then binds and clears Default; drawing may
 * switch targets through Bind; EndFrame returns to Default and copies its colour into the
 * letterboxed part of the window. Current records the target last bound through Bind, and the
 * camera queries without a buffer argument rely on it. The GL calls need a live context, so
 * Release has to run before that goes.
 */
#include "nimbar/render/RenderBuffer.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/Letterbox.h"

#include <glad/gl.h>

RenderBuffer RenderBuffer::Default;
RenderBuffer* RenderBuffer::Current = nullptr;
FrameClock RenderBuffer::Clock;

namespace {
uint32_t defaultDisplayBits = 0x1000000;
uint32_t defaultFlags = 1024;
const Letterbox* windowLetterbox = nullptr;
} // namespace

RenderBuffer::~RenderBuffer() {
    // GL objects are released explicitly while the context exists (the entry
    // point releases "Default"); at process exit there is no context left.
    if (Current == this) Current = nullptr;
}

void RenderBuffer::Create(const std::string& name_, int width_, int height_, uint32_t displayBits_, uint32_t) {
    if (width_ <= 0 || height_ <= 0) return;
    // A repeated call with the same size and bits keeps the existing objects, their contents and
    // the old name. After Release the size is 0, so the same arguments build the buffer again.
    if (width_ == width && height_ == height && displayBits_ == displayBits) return;
    Release();
    name = name_;
    displayBits = displayBits_;
    width = width_;
    height = height_;
    Log::Get().Print("[Framebuffer] create %s %dx%d\n", name.c_str(), width, height);

    glCreateTextures(GL_TEXTURE_2D, 1, &colorTexture);
    // The storage is RGBA16F whatever displayBits holds; here the bits only decide whether a
    // rebuild is due.
    glTextureStorage2D(colorTexture, 1, GL_RGBA16F, width, height);
    glCreateRenderbuffers(1, &depthStencil);
    glNamedRenderbufferStorage(depthStencil, GL_DEPTH24_STENCIL8, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colorTexture, 0);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    UpdateCamera(glm::mat4(1.0f));
}

void RenderBuffer::Release() {
    // Moves drawing to Default before the objects go. If this is Default itself, Current keeps
    // pointing at it and GL falls back to framebuffer 0 on deletion, so a rebuilt Default must be
    // bound again.
    if (Current == this) Bind(nullptr);
    if (framebuffer) {
        Log::Get().Print("[Framebuffer] destroy %s %dx%d\n", name.c_str(), width, height);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colorTexture);
        glDeleteRenderbuffers(1, &depthStencil);
    }
    framebuffer = colorTexture = depthStencil = 0;
    width = height = 0;
    name.clear();
}

// Returns the previous target so that a caller can restore it by passing it back; null, as before
// the first bind, selects Default.
RenderBuffer* RenderBuffer::Bind(RenderBuffer* buffer) {
    RenderBuffer* previous = Current;
    RenderBuffer* next = buffer ? buffer : &Default;
    Current = next;
    glBindFramebuffer(GL_FRAMEBUFFER, next->framebuffer);
    next->ApplyViewport();
    return previous;
}

void RenderBuffer::ApplyViewport() const { glViewport(0, 0, width > 1 ? width : 1, height > 1 ? height : 1); }

void RenderBuffer::BeginFrame(float step, bool still) {
    Clock.totalTime += step;
    Clock.frameStep = step;
    // A still frame advances totalTime and frameStep but has frameTime 0, which also keeps
    // EndFrame from moving decayIndex.
    Clock.frameTime = still ? 0.0f : step;
    Clock.frameCounter += 1;
    Bind(&Default);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // glClear obeys the colour mask, so a channel left masked by earlier drawing would keep its
    // old contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Default.UpdateCamera(glm::mat4(1.0f));
}

void RenderBuffer::EndFrame(uint32_t) {
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0);
    Bind(nullptr);
    // Cycles through 0 to 31: after 31 comes 0.
    if (Clock.frameTime != 0.0f) Clock.decayIndex = (Clock.decayIndex + 1) % 32;

    // Bypasses Bind, so Current still names Default while GL has the window bound; the next
    // BeginFrame brings them back in line.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!windowLetterbox || !Default.framebuffer) return;
    const Letterbox& box = *windowLetterbox;
    if (box.HasBars()) {
        glViewport(box.clientX, box.clientY, box.clientWidth, box.clientHeight);
        glClearColor(0, 0, 0, 1);
        // The viewport does not limit glClear, so this blackens the picture area too, before the
        // blit covers it.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(box.viewportX, box.viewportY, box.viewportWidth, box.viewportHeight);
    // The blit takes corners, not sizes: a 1440x810 picture at (0, 135) ends at (1440, 945).
    glBlitNamedFramebuffer(Default.framebuffer, 0, 0, 0, Default.width, Default.height, box.viewportX, box.viewportY,
                           box.viewportX + box.viewportWidth, box.viewportY + box.viewportHeight,
                           GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glFlush();
}

// Only stores the values; Default changes at the next CreateDefault.
void RenderBuffer::SetDefaultFormat(uint32_t displayBits, uint32_t flags) {
    defaultDisplayBits = displayBits;
    defaultFlags = flags;
}

void RenderBuffer::CreateDefault(int width, int height) {
    Default.Create("Default", width, height, defaultDisplayBits, defaultFlags | 0x40000007u);
}

void RenderBuffer::FollowWindowSize(int width, int height) {
    const bool sameAsCurrent = Current && Current->width == width && Current->height == height;
    const bool sameAsDefault = Default.width == width && Default.height == height;
    // A size of 0, as a minimised window may report, leaves Default untouched.
    if (width > 0 && height > 0 && !sameAsCurrent && !sameAsDefault) CreateDefault(width, height);
}

// The leading :: is required, as the plain name would find this member instead of the free
// function.
void RenderBuffer::UpdateCamera(const glm::mat4& model) {
    ::UpdateCamera(camera, model, static_cast<float>(width), static_cast<float>(height));
}

const glm::mat4& RenderBuffer::GetInverseView(RenderBuffer& buffer) { return ::GetInverseView(buffer.camera); }

const glm::mat4& RenderBuffer::GetInverseMVP() { return GetInverseMvp((Current ? *Current : Default).camera); }

void RenderBuffer::ExtractCameraAngles(RenderCamera& block, RenderBuffer& buffer) {
    ::ExtractCameraAngles(block, buffer.camera);
}

// Keeps the pointer, not a copy: the letterbox must outlive its use by EndFrame. With null,
// nothing is copied to the window.
void RenderBuffer::SetLetterbox(const Letterbox* letterbox) { windowLetterbox = letterbox; }
