#pragma once
// A named reference to something that binds as a GL texture: an image file
// (shared with every texture of equal parameters), a texture variable,
// another effect's output render buffer (its colour, or its depth with the
// name followed by "#Depth"), or a special name:
//   "#CopyColor#"     a copy of the current render buffer's colour, made at each resolution
//   "#CopyDepth#"     a copy of its depth, likewise
//   "#BufferDefault#" the colour of the "Default" render buffer
//
//   texture.params.fileName = "img/logo.png";     // or params.referenceName = "Blur#Depth"
//   texture.Resolve(&sequence);                   // at the owner's start and after a name change
//   glm::vec2 scale;
//   GLuint name = texture.GetGLTexture(&scale);   // each draw: follows the source where it lives now
//   glBindTexture(TextureBindTarget(texture.GetImageKind()), name);
//
// A texture that shows another effect's output depends on that effect
// (Dependency) and answers from whatever buffer the effect offers at the
// moment (a video clip swaps between two each frame): destroying the effect
// drops the link, and the texture answers 0 until it resolves again. One source at a time; changing a name and
// resolving moves the texture to the new source and lets go of the old one.
// Main thread only; GL objects go while the context exists (TextureImage::FreeAll).
#include "nimbar/core/Dependency.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/render/texture/TextureParams.h"
#include "nimbar/render/texture/TextureSources.h"

#include <glad/gl.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

class Framebuffer;
class RenderBuffer;

class Texture : public Dependency {
public:
    // The shared empty texture: no source, GL name 0. Texture variables
    // without elements answer it. Defined with the engine's globals, at its
    // place in their build order (application/EngineGlobals.cpp).
    static Texture Empty;

    Texture();
    // Closes the texture viewer when it shows this texture, then Clear.
    ~Texture() override;
    // Drops the buffer link when `released` is the effect that gave it.
    void OnDependencyReleased(Dependency* released) override;

    // Binds the texture to its source; `sequence` (may be null) is where
    // effect names are looked up, then in the timelines around it.
    void Resolve(const TextureTimeline* sequence = nullptr);
    // The GL name to bind (0 for none), after following the alias link and,
    // with `resolve`, resolving without a sequence. `scale` receives the
    // viewport scale of a linked render buffer, (1, 1) otherwise. A linked
    // buffer that still lacks a display it requests is skipped for the later
    // sources, with a log line once per reference name.
    GLuint GetGLTexture(glm::vec2* scale = nullptr, bool resolve = true);
    // False for a null name. The current file name returns whether its image
    // holds pixels, changing nothing; another one clears, resolves and
    // returns the same.
    bool SetFile(const char* name);
    // Releases both images, drops every link and the direct name, empties both names.
    void Clear();
    // The kind of the shared image, else of the raw image, else of the
    // linked variable element's texture, else ImageKind_None.
    int GetImageKind() const;
    // True while any source is attached: an image, a raw image, a buffer,
    // framebuffer or variable link, or a direct name.
    bool HasSource() const;

    // Sizes for the editors from the first source present (0 without one).
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint32_t GetDepth() const;
    uint32_t GetPixelSize() const; // an image's channel value, a framebuffer's bits per pixel

    // An owner's framebuffer, sampled through its current colour (the
    // buffer-kind texture variable); kept while no name resolves.
    void AttachFramebuffer(Framebuffer* framebuffer);

    // Images (TextureImageLoad.cpp).
    // Attaches the texture to the shared image of its file name and
    // parameters, loading the file when no such image exists.
    void LoadImageFile();
    void ReleaseImage();
    void ReleaseRawImage();
    // Wraps a GL texture another loader uploaded into a new shared image of
    // kind 1 with `params` (the texture's parameters become them too). A
    // previous shared image of the texture is released first, so the
    // texture never stays a user of an image it no longer links.
    static void AttachImage(Texture& texture, const TextureParams& params, GLuint glName, uint16_t width,
                            uint16_t height);
    // With a shared image: the texture's and the image's parameters become
    // `params`; the GL sampling state stays as loaded. Without: a log line.
    void UpdateParams(const TextureParams& params);

    // Raw images (RawImages.cpp), owned by this texture alone.
    // A 32 x 32 x 32 RGBA8 3D texture of zeros, logged as "Noise3d_Buf".
    void AllocateRaw3D();
    // Fills a raw image of kind 0, 5, 11 or 12 from a generator that starts
    // at 0 on each call; other kinds are left alone.
    void FillRandom();
    // Six size x size float depth faces, nearest filtering, clamped.
    static void AllocateDepthCubemap(Texture& texture, const std::string& name, int size);
    // Layers firstLayer .. firstLayer + 5 of a size x size GL_DEPTH_COMPONENT32F
    // cube-map array, seen as a cube map of their own (a texture view: the
    // array's storage, counted with the array, not again here).
    static void AttachDepthCubeView(Texture& texture, const std::string& name, GLuint cubeArray, int firstLayer,
                                    int size);

    // Image-based lighting (ImageBasedLighting.cpp): the maps of physically
    // based shading, rendered from an environment cube map.
    static void BuildIrradianceMap(Texture& environment, Texture& target);
    static void BuildSpecularMaps(Texture& environment, Texture& prefiltered, Texture& brdf);
    // The builders keep what they render from an environment file (and the
    // BRDF map, which depends on none) and copy it for the next build of the
    // same file; this frees what they keep (TextureImage::FreeAll calls it).
    static void ReleaseRenderedLightingMaps();
    // How many maps the builders rendered rather than copied, since start-up.
    static inline uint32_t lightingMapRenders = 0;

    // Start-up: how reference names find texture variables.
    static void SetVariableLookup(const TextureVariableLookup& lookup);

    // How often GetGLTexture found its linked buffer unable to show (its
    // framebuffer incomplete, or without the displays it asked for) and
    // answered without it, since start-up. A buffer made without its display
    // classes is such a buffer: the benchmarks refuse a figure when it grows.
    static inline uint32_t blankBufferLinks = 0;

    const TextureImage* GetImage() const { return image; }
    const TextureImage* GetRawImage() const { return rawImage; }
    // The linked effect's output buffer as it is now, or the linked buffer.
    const RenderBuffer* GetBufferLink() const { return LinkedBuffer(); }
    const TextureVariable* GetVariableLink() const { return variableLink; }
    int32_t GetVariableElement() const { return variableElement; }
    GLuint GetDirectName() const { return directName; }

    enum class SizeQuery { Width, Height, Depth, PixelSize };
    uint32_t GetSize(SizeQuery query) const;

    TextureParams params;
    glm::vec4 uv{1.0f};  // placement values read by TEXTUREUV uniforms ("uvx".."uvw")
    glm::vec4 mat{1.0f}; // placement values read by TEXTUREMAT uniforms ("matx".."matw")
    uint8_t viewerOpen = 0; // the texture viewer's open flag when its caller gives none
    uint8_t aliasOn = 0;    // while set with an alias, every GL lookup answers the alias's
    Texture* alias = nullptr;

private:
    friend class TextureImage; // FreeAll clears its users' links

    // Resolution steps (TextureResolve.cpp).
    bool IsResolvedByReference() const;
    void DropLinks();
    bool ResolveSpecialName();
    bool ResolveEffectOutput(const TextureTimeline* sequence);
    bool ResolveVariable();
    void KeepAttachedSource();
    void LinkBuffer(RenderBuffer* const* output, Dependency* effect);
    RenderBuffer* LinkedBuffer() const { return bufferOutput ? *bufferOutput : nullptr; }
    void DropBufferLink();
    const Texture* VariableElementTexture() const;

    // Loading by kind (TextureImageLoad.cpp, CubeMapLoad.cpp, ImageBasedLighting.cpp).
    static void LoadFileInto(TextureImage& image);
    static void LoadPlainImage(TextureImage& image);
    static void LoadCanvas(TextureImage& image);
    static void LoadFaces(TextureImage& image);
    static void LoadEnvironment(TextureImage& image);
    // A new raw image of this texture (the old one freed), parameters from `from`.
    TextureImage& CreateRawImage(int kind, uint32_t width, uint32_t height, const std::string& name,
                                 const TextureParams& from);

    RenderBuffer* const* bufferOutput = nullptr; // where another effect keeps its output; not owned
    Dependency* bufferEffect = nullptr;          // that effect
    Framebuffer* framebufferLink = nullptr; // attached by an owner; not owned
    TextureVariable* variableLink = nullptr;
    int32_t variableElement = 0;
    TextureImage* image = nullptr;    // shared through the image's user list
    TextureImage* rawImage = nullptr; // this texture's alone
    GLuint directName = 0;            // set by the special names
    GLenum directTarget = 0;
    uint8_t depth = 0; // the reference name ends with "#Depth"
};
