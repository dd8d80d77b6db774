// Texture::Resolve: from names to a source.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/target/Framebuffer.h"

namespace {

constexpr const char* kCopyColor = "#CopyColor#";
constexpr const char* kCopyDepth = "#CopyDepth#";
constexpr const char* kBufferDefault = "#BufferDefault#";
constexpr const char* kDepthSuffix = "#Depth";

const glm::vec2 kWhole{1.0f, 1.0f};

TextureVariableLookup variableLookup;

bool IsSpecialForm(const std::string& name) { return name.size() >= 2 && name.front() == '#' && name.back() == '#'; }

// The depth of the framebuffer's current set copied into its other set,
// whose depth texture is returned; bindings and viewport stay as they were.
GLuint CopyFramebufferDepth(Framebuffer& framebuffer) {
    framebuffer.EnableSwap();
    framebuffer.EnsureTargets();
    const GLint width = framebuffer.GetWidth(), height = framebuffer.GetHeight();
    glBlitNamedFramebuffer(framebuffer.GetFramebufferId(), framebuffer.GetOtherFramebufferId(), 0, 0, width, height,
                           0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    return framebuffer.GetOtherDepthTexture();
}

// The "Default" buffer's colour; a copy while it is the buffer being drawn,
// which cannot be sampled at the same time.
GLuint DefaultBufferColor() {
    Framebuffer& framebuffer = RenderBuffer::Default.framebuffer;
    if (RenderBuffer::Current == &RenderBuffer::Default) return CopyFramebufferColor(framebuffer, kWhole, kWhole);
    framebuffer.EnsureTargets();
    return framebuffer.GetColorTexture();
}

} // namespace

void Texture::SetVariableLookup(const TextureVariableLookup& lookup) { variableLookup = lookup; }

void Texture::Resolve(const TextureTimeline* sequence) {
    if (!params.fileName.empty()) {
        if (image && image->HasParams(params)) return;
        params.referenceName.clear();
        DropLinks();
        ReleaseRawImage();
        LoadImageFile();
        return;
    }
    if (!params.referenceName.empty()) {
        // A resolved texture keeps its source without work.
        if (!image && IsResolvedByReference()) return;
        ReleaseImage();
        DropLinks();
        ReleaseRawImage();
        if (ResolveSpecialName() || ResolveEffectOutput(sequence) || ResolveVariable()) return;
    }
    KeepAttachedSource();
}

bool Texture::IsResolvedByReference() const {
    const std::string& name = params.referenceName;
    const RenderBuffer* const bufferLink = LinkedBuffer();
    if (bufferLink && (name == bufferLink->GetName() || name == bufferLink->GetName() + kDepthSuffix)) return true;
    if (variableLink && name == variableLink->GetVariableName()) return true;
    // Special names resolve again at every call: that refreshes their copies.
    return directName && !IsSpecialForm(name);
}

void Texture::DropLinks() {
    DropBufferLink();
    framebufferLink = nullptr;
    variableLink = nullptr;
    variableElement = 0;
    directName = 0;
    directTarget = 0;
}

void Texture::LinkBuffer(RenderBuffer* const* output, Dependency* effect) {
    if (bufferEffect != effect) DropBufferLink();
    bufferOutput = output;
    bufferEffect = effect;
    if (effect) AddDependency(effect); // nothing when it already is one
}

void Texture::DropBufferLink() {
    // The effect leaves the used list with the link, so that its destruction
    // later is no news to this texture.
    if (bufferEffect) RemoveDependency(bufferEffect);
    bufferOutput = nullptr;
    bufferEffect = nullptr;
    depth = 0;
}

bool Texture::ResolveSpecialName() {
    const std::string& name = params.referenceName;
    const bool copyColor = name == kCopyColor, copyDepth = name == kCopyDepth, bufferDefault = name == kBufferDefault;
    if (!copyColor && !copyDepth && !bufferDefault) return false; // other '#' names go on
    RenderBuffer* current = RenderBuffer::Current;
    if (!current) return true; // nothing to copy from: no source
    if (copyColor) directName = CopyFramebufferColor(current->framebuffer, kWhole, kWhole);
    if (copyDepth) directName = CopyFramebufferDepth(current->framebuffer);
    if (bufferDefault) directName = DefaultBufferColor();
    directTarget = GL_TEXTURE_2D;
    return true;
}

bool Texture::ResolveEffectOutput(const TextureTimeline* sequence) {
    std::string effectName = params.referenceName;
    const size_t hash = effectName.rfind('#');
    if (hash != std::string::npos) effectName.resize(hash);
    // Not found here: the timelines around a nested one, up to the root.
    for (const TextureTimeline* timeline = sequence; timeline; timeline = timeline->GetEnclosingTimeline()) {
        RenderBuffer* const* output = nullptr;
        Dependency* effect = nullptr;
        if (!timeline->FindEffectOutput(effectName, output, effect) || !output || !*output) continue;
        LinkBuffer(output, effect);
        depth = EndsWith(params.referenceName, kDepthSuffix) ? 1 : 0;
        return true;
    }
    return false;
}

bool Texture::ResolveVariable() {
    if (!variableLookup.findElement) return false;
    int32_t element = -1;
    TextureVariable* variable = variableLookup.findElement(params.referenceName, element);
    if (!variable || !variable->HasTextures()) return false;
    // "V[7]" takes 7 from the name: link only an element the variable has
    // (a negative one names its complement).
    const int32_t index = element < 0 ? ~element : element;
    if (index >= variable->GetElementCount()) return false;
    variableLink = variable;
    variableElement = element;
    return true;
}

void Texture::KeepAttachedSource() {
    ReleaseImage();
    DropBufferLink();
    variableLink = nullptr;
    variableElement = 0;
    // The first source an owner attached stays: framebuffer, direct name, raw image.
    if (framebufferLink) {
        directName = 0;
        directTarget = 0;
    }
    if (framebufferLink || directName) ReleaseRawImage();
}
