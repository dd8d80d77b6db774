#pragma once
// A GL framebuffer with its attachment textures, described by one word of
// flag bits (FramebufferFlag_*; callers everywhere pass them as literals). It
// may hold two complete buffer sets and swap between them, so that a pass
// reads the last result while it writes the next.
//
//   fb.Create("Blur", 960, 540, 0x801);        // colour, RGBA16F; logs once
//   Framebuffer::SavedBinding saved;
//   fb.Bind(saved, 0, {1.0f, 1.0f});           // current set, full viewport
//   fb.Clear(1 | 2);  ... draw ...
//   fb.Unbind(saved);                          // viewport and binding back
//   GLuint picture = fb.GetColorTexture();
//   fb.Destroy();                              // or the destructor
//
// Screen size means the "Default" render buffer's size. A framebuffer with a
// screen-relative flag re-sizes itself on its first use after that changed.
// Main thread only; every GL object is released while the context exists
// (Destroy, the destructor of a non-static owner, ReleaseFramePool at exit).
#include "nimbar/core/Dependency.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum FramebufferFlag : uint32_t {
    FramebufferFlag_Color = 0x1,
    FramebufferFlag_Depth = 0x2,
    FramebufferFlag_Stencil = 0x4,  // the depth attachment becomes 24-bit depth + 8-bit stencil
    FramebufferFlag_Repeat = 0x100, // colour wraps (default: clamp to edge)
    FramebufferFlag_Nearest = 0x200, // colour filters nearest (default: linear)
    FramebufferFlag_Byte = 0x400,   // RGBA8, also when no format bit is set; wins over the others
    FramebufferFlag_HalfFloat = 0x800, // RGBA16F; wins over Float
    FramebufferFlag_Float = 0x1000, // RGBA32F
    FramebufferFlag_Channels = 0x6000, // 0x2000, 0x4000, 0x6000: 1, 2, 3 channels; 0: 4
    FramebufferFlag_WidthFromScreenHeight = 0x2000000,
    FramebufferFlag_HeightFromScreenHeight = 0x4000000,
    FramebufferFlag_WidthFromAspect = 0x8000000, // width = height x screen aspect
    FramebufferFlag_DepthOnly = 0x10000000,      // shadow maps: depth and nothing else
    FramebufferFlag_DoubleBuffered = 0x20000000,
    // Means nothing to the framebuffer: the main buffers carry it unchanged
    // (start-up sets it on "Default", the video effect on its atlas).
    FramebufferFlag_Carried = 0x40000000
};

// Flag arithmetic, no GL.
struct FramebufferColorFormat {
    GLenum internalFormat; // always four channels
    int channels;          // of the bookkeeping: 1..4
    int bitsPerChannel;    // 8, 16 or 32
};
// A colour format implies colour; a depth-only framebuffer keeps only depth
// and the sizing bits.
uint32_t NormalizeFramebufferFlags(uint32_t flags);
FramebufferColorFormat GetFramebufferColorFormat(uint32_t flags);

struct FramebufferSize {
    int width, height;
};
// The size of a screen-relative framebuffer for a new screen size, each side
// multiplied first and then divided, in 64-bit integers with truncation:
// 0x2000000 sets width = requested width x screen height / creation screen
// height and 0x4000000 height likewise; 0x8000000 then sets width = height x
// screen width / screen height. Other axes keep `current`. Results lie in
// 1..kMaxFramebufferSide; a zero creation height leaves the requested size.
constexpr int kMaxFramebufferSide = 65535; // the size fields are 16-bit
FramebufferSize ScreenRelativeSize(uint32_t flags, FramebufferSize requested, FramebufferSize current,
                                   FramebufferSize creationScreen, FramebufferSize screen);

// The largest side GL allows for the attachments (GL_MAX_TEXTURE_SIZE,
// GL_MAX_RENDERBUFFER_SIZE), never above kMaxFramebufferSide. Needs a context.
int GetMaxFramebufferSide();
// True when GL can hold a framebuffer of that size; otherwise logs that the
// creation of `name` is refused and why, and returns false.
bool IsFramebufferSizeAllowed(const std::string& name, int width, int height);

class Framebuffer;

// The GL objects of one allocation: per buffer set a framebuffer and its
// textures. With a stencil attachment, depth[i] names the depth-stencil texture.
struct FramebufferTargets {
    Framebuffer* owner = nullptr; // null once detached (framebuffer pool)
    GLuint framebuffer[2] = {0, 0};
    GLuint color[2] = {0, 0};
    GLuint depth[2] = {0, 0};
    GLuint depthStencil[2] = {0, 0};
    uint16_t width = 0, height = 0;
    uint16_t bitsPerPixel = 0;   // channels x bits per channel; 0 without colour
    uint16_t bitsPerChannel = 0; // 8, 16 or 32
    uint32_t flags = 0;

    bool Owns(GLuint framebufferId) const;
    void DeleteGlObjects();
};

// A Dependency, so that holders of a reference (a display's shadow map) can
// learn that it went away (DependencyLink.h).
class Framebuffer : public Dependency {
public:
    // The draw binding and viewport before a Bind, for the matching Unbind.
    struct SavedBinding {
        GLint framebuffer = 0;
        GLint x = 0, y = 0, width = 0, height = 0;
    };

    Framebuffer();
    ~Framebuffer() override;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Nothing for a zero side or the same size and (normalised) flags.
    void Create(const std::string& name, int width, int height, uint32_t flags);
    void Destroy();
    // Allocates when missing; re-sizes a screen-relative framebuffer after a
    // screen change. Every accessor of a GL name calls it first.
    void EnsureTargets();
    void AllocateTargets();
    void ReleaseTargets();
    bool IsComplete() const;
    // Saves the draw binding and viewport, re-sizes if needed, sets the
    // viewport to the scaled size (at least one pixel) and binds set
    // (setOffset + swap index) & 1: offset 0 the current set, 1 the other.
    void Bind(SavedBinding& saved, int setOffset, const glm::vec2& scale);
    void Unbind(SavedBinding& saved);
    // Clears what (mask AND flags) selects: 1 colour, 2 depth (to 1), 4
    // stencil (to 0), in whatever framebuffer is bound, whatever the write
    // masks are (they are the same afterwards). Of the colour, only the
    // channels `colorChannels` selects (r, g, b, a) are cleared.
    void Clear(uint32_t mask, const glm::bvec4& colorChannels = glm::bvec4(true));
    void EnableSwap();
    // Promotes a single-buffered framebuffer with a warning, then swaps.
    void Swap();
    // (The colour copy between the two sets is CopyFramebufferColor, next to
    // the copy program: builtin/shCopyColor2D.h.)
    void AddStencil();

    GLuint GetFramebufferId();
    GLuint GetColorTexture();
    GLuint GetDepthTexture();
    GLuint GetOtherFramebufferId();
    GLuint GetOtherColorTexture();
    GLuint GetOtherDepthTexture();

    const std::string& GetName() const { return name; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetSwapIndex() const { return swapIndex; }
    uint32_t GetFlags() const { return flags; }
    const FramebufferTargets* GetTargets() const { return targets.get(); }
    void SetClearColor(const glm::vec4& color) { clearColor = color; }
    const glm::vec4& GetClearColor() const { return clearColor; }
    bool IsCreated() const { return created != 0; }

    // The framebuffer pool: records of GL objects that outlive their owner.
    // Nothing fills it yet; the entry point empties it at exit.
    static std::vector<std::unique_ptr<FramebufferTargets>> FramePool;
    static void ResetFramePool();   // detaches every entry from its owner
    static void ReleaseFramePool(); // deletes every entry's GL objects, empties the pool

    // A record owners may pass to Bind and Unbind when they bind across calls.
    SavedBinding& GetSavedBinding() { return savedBinding; }

private:
    void BuildSet(int set);
    void AttachColor(int set);
    void AttachDepth(int set);
    void AttachDepthStencil(int set);
    void QueryCompleteness(int set);
    void RebindAfterBuild(bool boundWasOwn);
    bool IsBound() const;
    GLuint NameOfSet(GLuint (FramebufferTargets::*names)[2], int offset);

    std::string name;
    uint16_t width = 0, height = 0;
    uint16_t sizingScreenWidth = 0, sizingScreenHeight = 0;
    uint16_t requestedWidth = 0, requestedHeight = 0;
    uint16_t creationScreenWidth = 0, creationScreenHeight = 0;
    int32_t swapIndex = 0;
    uint32_t flags = 0;
    std::unique_ptr<FramebufferTargets> targets;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    SavedBinding savedBinding;
    uint8_t created = 0;
};
