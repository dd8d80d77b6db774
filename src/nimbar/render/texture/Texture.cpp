#include "nimbar/render/texture/Texture.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/texture/TextureViewer.h"

#include <string>
#include <unordered_set>

namespace {

// Alias links and variable elements may point at further textures; a loop
// among them (an edited name pointing back) ends here instead of recursing.
constexpr int kMaxIndirections = 8;
int indirections = 0;

class IndirectionScope {
public:
    IndirectionScope() { ++indirections; }
    ~IndirectionScope() { --indirections; }
    bool TooDeep() const { return indirections > kMaxIndirections; }
};

// A buffer that still lacks a display it requests is not sampled: an image or
// a shader then shows black. Said once per texture name, as it is asked every draw.
void ReportMissingDisplay(const std::string& textureName, const RenderBuffer& buffer, const char* kind) {
    static std::unordered_set<std::string> reported;
    if (!reported.insert(textureName).second) return;
    Log::Get().Print("[Texture] %s: render buffer %s lacks its %s display and is not sampled\n", textureName.c_str(),
                     buffer.GetName().c_str(), kind);
}

} // namespace

Texture::Texture() = default;

Texture::~Texture() {
    TextureViewer::CloseIfShowing(this);
    Clear();
}

void Texture::OnDependencyReleased(Dependency* released) {
    // Only the effect that gave the link takes it away: a texture that moved
    // on to another effect's output keeps that one.
    if (released == bufferEffect) {
        bufferOutput = nullptr;
        bufferEffect = nullptr;
    }
}

bool Texture::SetFile(const char* name) {
    if (!name) return false;
    if (params.fileName != name) {
        Clear();
        params.fileName = name;
        Resolve(nullptr);
    }
    // A failed image holds no pixels: report it, also when the name is unchanged.
    return image && image->bytes != 0;
}

void Texture::Clear() {
    ReleaseImage();
    ReleaseRawImage();
    DropLinks();
    framebufferLink = nullptr;
    params.fileName.clear();
    params.referenceName.clear();
}

void Texture::AttachFramebuffer(Framebuffer* framebuffer) { framebufferLink = framebuffer; }

const Texture* Texture::VariableElementTexture() const {
    return variableLink ? variableLink->GetTexture(variableElement) : nullptr;
}

int Texture::GetImageKind() const {
    if (image) return image->kind;
    if (rawImage) return rawImage->kind;
    IndirectionScope scope;
    const Texture* element = VariableElementTexture();
    if (element && element != this && !scope.TooDeep()) return element->GetImageKind();
    return ImageKind_None;
}

bool Texture::HasSource() const {
    return image || rawImage || LinkedBuffer() || framebufferLink || variableLink || directName;
}

GLuint Texture::GetGLTexture(glm::vec2* scale, bool resolve) {
    IndirectionScope scope;
    if (aliasOn && alias && !scope.TooDeep()) return alias->GetGLTexture(scale, resolve);
    if (resolve) Resolve(nullptr);
    if (scale) *scale = {1.0f, 1.0f};

    RenderBuffer* const bufferLink = LinkedBuffer();
    if (bufferLink && bufferLink->framebuffer.IsComplete()) {
        if (const char* missing = bufferLink->MissingRequestedDisplay()) {
            ReportMissingDisplay(params.referenceName, *bufferLink, missing);
        } else {
            if (scale) *scale = bufferLink->viewportScale;
            bufferLink->framebuffer.EnsureTargets();
            return depth ? bufferLink->framebuffer.GetDepthTexture() : bufferLink->framebuffer.GetColorTexture();
        }
    }
    if (bufferLink) ++blankBufferLinks;
    if (framebufferLink) {
        framebufferLink->EnsureTargets();
        return framebufferLink->GetColorTexture();
    }
    if (image) return image->glName;
    if (rawImage) return rawImage->glName;
    if (variableLink && !scope.TooDeep()) {
        Texture* element = variableLink->GetTexture(variableElement);
        if (element && element != this) return element->GetGLTexture(nullptr, true);
    }
    return directName;
}

namespace {

uint32_t ImageSize(const TextureImage& image, Texture::SizeQuery query) {
    switch (query) {
    case Texture::SizeQuery::Width: return image.width;
    case Texture::SizeQuery::Height: return image.height;
    case Texture::SizeQuery::Depth: return image.depth;
    default: return static_cast<uint32_t>(image.channels);
    }
}

uint32_t FramebufferSizeOf(const Framebuffer& framebuffer, Texture::SizeQuery query) {
    switch (query) {
    case Texture::SizeQuery::Width: return static_cast<uint32_t>(framebuffer.GetWidth());
    case Texture::SizeQuery::Height: return static_cast<uint32_t>(framebuffer.GetHeight());
    default: return framebuffer.GetTargets() ? framebuffer.GetTargets()->bitsPerPixel : 0;
    }
}

// A level-0 parameter read by name, so no binding changes.
uint32_t LevelParameter(GLuint texture, Texture::SizeQuery query) {
    const GLenum what = query == Texture::SizeQuery::Width    ? GL_TEXTURE_WIDTH
                        : query == Texture::SizeQuery::Height ? GL_TEXTURE_HEIGHT
                                                              : GL_TEXTURE_DEPTH;
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, 0, what, &value);
    return static_cast<uint32_t>(value > 0 ? value : 0);
}

} // namespace

// The first source present answers: image, buffer link, framebuffer link
// (not for the depth), variable element, direct name (not for the pixel size).
uint32_t Texture::GetSize(SizeQuery query) const {
    if (const TextureImage* source = image ? image : rawImage) return ImageSize(*source, query);
    const RenderBuffer* const bufferLink = LinkedBuffer();
    const Framebuffer* framebuffer = bufferLink ? &bufferLink->framebuffer : framebufferLink;
    if (framebuffer && query != SizeQuery::Depth) return FramebufferSizeOf(*framebuffer, query);
    if (variableLink) {
        IndirectionScope scope;
        const Texture* element = VariableElementTexture();
        return element && element != this && !scope.TooDeep() ? element->GetSize(query) : 0;
    }
    return directName && query != SizeQuery::PixelSize ? LevelParameter(directName, query) : 0;
}

uint32_t Texture::GetWidth() const { return GetSize(SizeQuery::Width); }
uint32_t Texture::GetHeight() const { return GetSize(SizeQuery::Height); }
uint32_t Texture::GetDepth() const { return GetSize(SizeQuery::Depth); }
uint32_t Texture::GetPixelSize() const { return GetSize(SizeQuery::PixelSize); }
