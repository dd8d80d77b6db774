#include "nimbar/render/target/Framebuffer.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/target/RenderState.h"

#include <algorithm>
#include <cmath>

std::vector<std::unique_ptr<FramebufferTargets>> Framebuffer::FramePool;

namespace {

constexpr uint32_t kColorFormatBits = 0x7E00; // 0x200..0x4000: any of them implies colour
constexpr uint32_t kDepthOnlyDrops = 0x7E0D;  // colour, stencil, 0x8 and every colour-format bit
constexpr uint32_t kScreenRelative = FramebufferFlag_WidthFromScreenHeight |
                                     FramebufferFlag_HeightFromScreenHeight | FramebufferFlag_WidthFromAspect;

// Truncation to a side length; NaN and out-of-range values never reach the
// conversion.
int TruncatedSide(float v) {
    if (!(v >= 1.0f)) return 1;
    if (v >= static_cast<float>(kMaxFramebufferSide)) return kMaxFramebufferSide;
    return static_cast<int>(v);
}

// a x b / c, the product exact in 64 bits and the quotient truncated (single
// precision would make 240 x 1600 / 768 come out as 499), within 1..the
// largest side.
int ScaledByRatio(int a, int b, int c) {
    const int64_t v = static_cast<int64_t>(a) * static_cast<int64_t>(b) / static_cast<int64_t>(c);
    return static_cast<int>(std::clamp<int64_t>(v, 1, kMaxFramebufferSide));
}

// round(size x scale), at least one pixel.
int ScaledSide(int size, float scale) { return TruncatedSide(std::round(static_cast<float>(size) * scale)); }

FramebufferSize ScreenSize() { return RenderState::GetScreenSize(); }

GLint DrawBinding() {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

GLuint CreateTexture(GLenum internalFormat, int width, int height, GLint filter, GLint wrap) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, wrap);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, wrap);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, filter);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, filter);
    glTextureStorage2D(texture, 1, internalFormat, width, height);
    return texture;
}

// A clear obeys the write masks, and they are often closed when one runs:
// stencil writing ends with a stencil write mask of 0, and an effect may leave
// depth or colour writes off. The masks a clear needs are opened for it and
// put back afterwards.
class OpenWriteMasks {
public:
    OpenWriteMasks(GLbitfield buffers_, const glm::bvec4& channels) : buffers(buffers_) {
        if (buffers & GL_COLOR_BUFFER_BIT) {
            glGetBooleanv(GL_COLOR_WRITEMASK, color);
            glColorMask(channels.r, channels.g, channels.b, channels.a);
        }
        if (buffers & GL_DEPTH_BUFFER_BIT) {
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
            glDepthMask(GL_TRUE);
        }
        if (buffers & GL_STENCIL_BUFFER_BIT) {
            glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilFront);
            glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencilBack);
            glStencilMask(0xFF);
        }
    }
    ~OpenWriteMasks() {
        if (buffers & GL_COLOR_BUFFER_BIT) glColorMask(color[0], color[1], color[2], color[3]);
        if (buffers & GL_DEPTH_BUFFER_BIT) glDepthMask(depth);
        if (buffers & GL_STENCIL_BUFFER_BIT) {
            glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilFront));
            glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(stencilBack));
        }
    }
    OpenWriteMasks(const OpenWriteMasks&) = delete;
    OpenWriteMasks& operator=(const OpenWriteMasks&) = delete;

private:
    GLbitfield buffers;
    GLboolean color[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depth = GL_TRUE;
    GLint stencilFront = 0xFF, stencilBack = 0xFF;
};

} // namespace

uint32_t NormalizeFramebufferFlags(uint32_t flags) {
    if (flags & kColorFormatBits) flags |= FramebufferFlag_Color;
    if (flags & FramebufferFlag_DepthOnly) flags &= ~kDepthOnlyDrops;
    return flags;
}

FramebufferColorFormat GetFramebufferColorFormat(uint32_t flags) {
    const uint32_t field = (flags & FramebufferFlag_Channels) >> 13;
    const int channels = field == 0 ? 4 : static_cast<int>(field);
    if (flags & FramebufferFlag_Byte) return {GL_RGBA8, channels, 8};
    if (flags & FramebufferFlag_HalfFloat) return {GL_RGBA16F, channels, 16};
    if (flags & FramebufferFlag_Float) return {GL_RGBA32F, channels, 32};
    return {GL_RGBA8, channels, 8};
}

FramebufferSize ScreenRelativeSize(uint32_t flags, FramebufferSize requested, FramebufferSize current,
                                   FramebufferSize creationScreen, FramebufferSize screen) {
    FramebufferSize size = current;
    // Without a creation screen the requested size stays (ratio 1).
    const int heightNumerator = creationScreen.height > 0 ? screen.height : 1;
    const int heightDenominator = creationScreen.height > 0 ? creationScreen.height : 1;
    if (flags & FramebufferFlag_WidthFromScreenHeight)
        size.width = ScaledByRatio(requested.width, heightNumerator, heightDenominator);
    if (flags & FramebufferFlag_HeightFromScreenHeight)
        size.height = ScaledByRatio(requested.height, heightNumerator, heightDenominator);
    if ((flags & FramebufferFlag_WidthFromAspect) && screen.height > 0)
        size.width = ScaledByRatio(size.height, screen.width, screen.height);
    return size;
}

int GetMaxFramebufferSide() {
    GLint texture = 0, renderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    return std::clamp(std::min(texture, renderbuffer), 0, kMaxFramebufferSide);
}

bool IsFramebufferSizeAllowed(const std::string& name, int width, int height) {
    const int limit = GetMaxFramebufferSide();
    if (width <= limit && height <= limit) return true;
    Log::Get().Print("[Framebuffer] create %s %dx%d refused: larger than %d, the largest side GL allows\n",
                     name.c_str(), width, height, limit);
    return false;
}

bool FramebufferTargets::Owns(GLuint framebufferId) const {
    return framebufferId != 0 && (framebuffer[0] == framebufferId || framebuffer[1] == framebufferId);
}

void FramebufferTargets::DeleteGlObjects() {
    for (int i = 0; i < 2; ++i) {
        // With a stencil attachment depth[i] is the depth-stencil texture.
        if (depth[i] == depthStencil[i]) depth[i] = 0;
        const GLuint textures[] = {color[i], depth[i], depthStencil[i]};
        glDeleteTextures(3, textures);
        glDeleteFramebuffers(1, &framebuffer[i]);
        framebuffer[i] = color[i] = depth[i] = depthStencil[i] = 0;
    }
}

Framebuffer::Framebuffer() = default;

Framebuffer::~Framebuffer() { Destroy(); }

void Framebuffer::Create(const std::string& name_, int width_, int height_, uint32_t flags_) {
    if (width_ <= 0 || height_ <= 0 || !IsFramebufferSizeAllowed(name_, width_, height_)) return;
    const uint32_t normalized = NormalizeFramebufferFlags(flags_);
    if (width_ == width && height_ == height && normalized == flags) return;
    Log::Get().Print("[Framebuffer] create %s %dx%d\n", name_.c_str(), width_, height_);
    name = name_;
    width = requestedWidth = static_cast<uint16_t>(width_);
    height = requestedHeight = static_cast<uint16_t>(height_);
    const FramebufferSize screen = ScreenSize();
    sizingScreenWidth = creationScreenWidth = static_cast<uint16_t>(screen.width);
    sizingScreenHeight = creationScreenHeight = static_cast<uint16_t>(screen.height);
    flags = normalized;
    AllocateTargets(); // releases the old objects first
    created = 1;
}

void Framebuffer::Destroy() {
    if (!created || !width || !height) return;
    Log::Get().Print("[Framebuffer] destroy %s %dx%d\n", name.c_str(), width, height);
    ReleaseTargets();
    width = height = 0;
    name.clear();
    created = 0;
}

void Framebuffer::EnsureTargets() {
    if (!width || !height) return; // never created: nothing to allocate
    if (!targets) {
        AllocateTargets();
        return;
    }
    if (!(flags & kScreenRelative)) return;
    const FramebufferSize screen = ScreenSize();
    // Without a screen (none yet, or released) there is nothing to follow.
    if (screen.width <= 0 || screen.height <= 0) return;
    if (screen.width == sizingScreenWidth && screen.height == sizingScreenHeight) return;
    sizingScreenWidth = static_cast<uint16_t>(screen.width);
    sizingScreenHeight = static_cast<uint16_t>(screen.height);
    const FramebufferSize size = ScreenRelativeSize(flags, {requestedWidth, requestedHeight}, {width, height},
                                                    {creationScreenWidth, creationScreenHeight}, screen);
    // A screen far larger than at creation could ask for more than GL holds:
    // the largest allowed side then, rather than no attachments at all.
    const int limit = GetMaxFramebufferSide();
    if (size.width > limit || size.height > limit)
        Log::Get().Print("[Framebuffer] resize %s %dx%d clamped to %d, the largest side GL allows\n", name.c_str(),
                         size.width, size.height, limit);
    width = static_cast<uint16_t>(std::min(size.width, limit));
    height = static_cast<uint16_t>(std::min(size.height, limit));
    AllocateTargets();
}

void Framebuffer::AllocateTargets() {
    const bool boundWasOwn = IsBound();
    ReleaseTargets();
    targets = std::make_unique<FramebufferTargets>();
    targets->owner = this;
    targets->width = width;
    targets->height = height;
    targets->flags = flags;
    // With one set, an index left at 1 by an earlier Swap would name set 1,
    // which does not exist (framebuffer 0: the window).
    if (!(flags & FramebufferFlag_DoubleBuffered)) swapIndex = 0;
    BuildSet(0);
    if (flags & FramebufferFlag_DoubleBuffered) BuildSet(1);
    RebindAfterBuild(boundWasOwn);
}

void Framebuffer::ReleaseTargets() {
    if (!targets) return;
    targets->DeleteGlObjects();
    targets.reset();
}

bool Framebuffer::IsComplete() const {
    if (!width || !height || !targets) return false;
    const int sets = (flags & FramebufferFlag_DoubleBuffered) ? 2 : 1;
    for (int i = 0; i < sets; ++i) {
        if ((flags & FramebufferFlag_Color) && !targets->color[i]) return false;
        if ((flags & FramebufferFlag_Depth) && !targets->depth[i]) return false;
        if ((flags & FramebufferFlag_Stencil) && !targets->depthStencil[i]) return false;
    }
    return true;
}

void Framebuffer::Bind(SavedBinding& saved, int setOffset, const glm::vec2& scale) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    saved = {DrawBinding(), viewport[0], viewport[1], viewport[2], viewport[3]};
    // Re-size first: the viewport follows the size the framebuffer has now.
    EnsureTargets();
    if (!targets) return;
    glViewport(0, 0, ScaledSide(width, scale.x), ScaledSide(height, scale.y));
    glBindFramebuffer(GL_FRAMEBUFFER, targets->framebuffer[(setOffset + swapIndex) & 1]);
}

void Framebuffer::Unbind(SavedBinding& saved) {
    glViewport(saved.x, saved.y, saved.width, saved.height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    saved.framebuffer = 0;
}

void Framebuffer::Clear(uint32_t mask, const glm::bvec4& colorChannels) {
    const uint32_t selected = mask & flags & 0x7;
    if (!selected || !targets) return;
    GLbitfield bits = 0;
    if (selected & FramebufferFlag_Color) {
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (selected & FramebufferFlag_Depth) {
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (selected & FramebufferFlag_Stencil) {
        glClearStencil(0);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    const OpenWriteMasks open(bits, colorChannels);
    glClear(bits);
}

void Framebuffer::EnableSwap() {
    if (flags & FramebufferFlag_DoubleBuffered) return;
    flags |= FramebufferFlag_DoubleBuffered;
    if (!targets) return; // the next allocation builds both sets
    const bool boundWasOwn = IsBound();
    targets->flags = flags;
    BuildSet(1);
    RebindAfterBuild(boundWasOwn);
}

void Framebuffer::Swap() {
    if (!(flags & FramebufferFlag_DoubleBuffered)) {
        Log::Get().Print("[WARNING] %s : dynamic creation of swap buffers. Consider flag it at creation.",
                         name.c_str());
        EnableSwap();
    }
    swapIndex = 1 - swapIndex;
}

void Framebuffer::AddStencil() {
    // A depth-only framebuffer builds no stencil; flagging one would also make
    // its next allocation skip the depth texture.
    if ((flags & FramebufferFlag_Stencil) || (flags & FramebufferFlag_DepthOnly)) return;
    flags |= FramebufferFlag_Stencil;
    if (!targets) return;
    targets->flags = flags;
    const int sets = (flags & FramebufferFlag_DoubleBuffered) ? 2 : 1;
    for (int i = 0; i < sets; ++i) {
        AttachDepthStencil(i);
        QueryCompleteness(i);
    }
}

GLuint Framebuffer::NameOfSet(GLuint (FramebufferTargets::*names)[2], int offset) {
    EnsureTargets(); // may replace the record: look the array up afterwards
    return targets ? (targets.get()->*names)[(swapIndex + offset) & 1] : 0;
}

GLuint Framebuffer::GetFramebufferId() { return NameOfSet(&FramebufferTargets::framebuffer, 0); }
GLuint Framebuffer::GetColorTexture() { return NameOfSet(&FramebufferTargets::color, 0); }
GLuint Framebuffer::GetDepthTexture() { return NameOfSet(&FramebufferTargets::depth, 0); }
GLuint Framebuffer::GetOtherFramebufferId() { return NameOfSet(&FramebufferTargets::framebuffer, 1); }
GLuint Framebuffer::GetOtherColorTexture() { return NameOfSet(&FramebufferTargets::color, 1); }
GLuint Framebuffer::GetOtherDepthTexture() { return NameOfSet(&FramebufferTargets::depth, 1); }

void Framebuffer::BuildSet(int set) {
    glCreateFramebuffers(1, &targets->framebuffer[set]);
    const bool depthOnly = flags & FramebufferFlag_DepthOnly;
    if ((flags & FramebufferFlag_Color) && !depthOnly) AttachColor(set);
    if ((flags & (FramebufferFlag_Depth | FramebufferFlag_Stencil)) == FramebufferFlag_Depth) AttachDepth(set);
    if ((flags & FramebufferFlag_Stencil) && !depthOnly) AttachDepthStencil(set);
    if (depthOnly) glNamedFramebufferDrawBuffer(targets->framebuffer[set], GL_NONE);
    QueryCompleteness(set);
}

// The answer is not acted on (IsComplete is the callers' check). Mesa takes
// the buffer's bit depths from this check, and until a draw or this query
// makes it, state clamped to the stencil depth (the stencil reference) reads
// back as if there were no stencil.
void Framebuffer::QueryCompleteness(int set) {
    glCheckNamedFramebufferStatus(targets->framebuffer[set], GL_FRAMEBUFFER);
}

void Framebuffer::AttachColor(int set) {
    const FramebufferColorFormat format = GetFramebufferColorFormat(flags);
    const GLint wrap = (flags & FramebufferFlag_Repeat) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint filter = (flags & FramebufferFlag_Nearest) ? GL_NEAREST : GL_LINEAR;
    targets->color[set] = CreateTexture(format.internalFormat, width, height, filter, wrap);
    targets->bitsPerChannel = static_cast<uint16_t>(format.bitsPerChannel);
    targets->bitsPerPixel = static_cast<uint16_t>(format.channels * format.bitsPerChannel);
    glNamedFramebufferTexture(targets->framebuffer[set], GL_COLOR_ATTACHMENT0, targets->color[set], 0);
}

void Framebuffer::AttachDepth(int set) {
    // 24-bit depth, as in the depth-stencil texture. A depth blit still needs
    // the stencil on both sides or on neither: render buffers add it before
    // importing depth from a buffer that has one.
    const GLint filter = (flags & FramebufferFlag_DepthOnly) ? GL_LINEAR : GL_NEAREST;
    targets->depth[set] = CreateTexture(GL_DEPTH_COMPONENT24, width, height, filter, GL_CLAMP_TO_EDGE);
    glNamedFramebufferTexture(targets->framebuffer[set], GL_DEPTH_ATTACHMENT, targets->depth[set], 0);
}

void Framebuffer::AttachDepthStencil(int set) {
    targets->depthStencil[set] = CreateTexture(GL_DEPTH24_STENCIL8, width, height, GL_NEAREST, GL_CLAMP_TO_EDGE);
    // Attaching at the depth-stencil point replaces a depth-only texture,
    // which is then deleted.
    glNamedFramebufferTexture(targets->framebuffer[set], GL_DEPTH_STENCIL_ATTACHMENT, targets->depthStencil[set], 0);
    if (targets->depth[set]) glDeleteTextures(1, &targets->depth[set]);
    targets->depth[set] = targets->depthStencil[set];
}

// The sets are built through named objects, so the draw binding is untouched,
// except that deleting a bound framebuffer falls back to the window. When
// this framebuffer was bound, its current set is bound again (never set 1 by
// accident: later draws would land in the set that is not presented).
void Framebuffer::RebindAfterBuild(bool boundWasOwn) {
    if (boundWasOwn) glBindFramebuffer(GL_FRAMEBUFFER, targets->framebuffer[swapIndex & 1]);
}

bool Framebuffer::IsBound() const { return targets && targets->Owns(static_cast<GLuint>(DrawBinding())); }

void Framebuffer::ResetFramePool() {
    for (const auto& entry : FramePool) entry->owner = nullptr;
}

void Framebuffer::ReleaseFramePool() {
    for (const auto& entry : FramePool) entry->DeleteGlObjects();
    FramePool.clear();
}
