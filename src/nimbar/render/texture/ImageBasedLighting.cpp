// The lighting maps of physically based shading, rendered on the GPU: the
// environment cube map (from an equirectangular Radiance picture), the
// diffuse irradiance map, the prefiltered specular map and the BRDF map.
//
// Every pass leaves framebuffer 0 bound, no program in use, the depth test
// on and the viewport of its last pass; the cube-map passes also leave
// seamless cube-map filtering on. Programs are built at the start of a pass
// and released at its end; temporary GL objects are deleted. The maps do not
// depend on the caller's clear values, write masks, depth function,
// blending, culling or scissor box, and those are as they were afterwards.
// A map copied from one rendered before changes no state at all.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/render/texture/CaptureGeometry.h"
#include "nimbar/render/texture/CubeMapLayout.h"
#include "nimbar/render/texture/LightingShaders.h"
#include "nimbar/render/texture/TextureUpload.h"
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace {

constexpr int kEnvironmentFace = 512;
constexpr int kIrradianceFace = 32;
constexpr int kPrefilterFace = 128;
constexpr int kPrefilterLevels = 5; // roughness 0, 0.25, 0.5, 0.75, 1
constexpr int kBrdfSide = 512;
constexpr uint32_t kHalfFloatRgbBytes = 6;

uint32_t CubeBytes(int face) { return static_cast<uint32_t>(face * face * 6) * kHalfFloatRgbBytes; }

GLuint CreateCube(GLenum format, int face, int levels, GLint minFilter) {
    GLuint cube = 0;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &cube);
    glTextureStorage2D(cube, levels, format, face, face);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(cube, wrap, GL_CLAMP_TO_EDGE);
    glTextureParameteri(cube, GL_TEXTURE_MIN_FILTER, minFilter);
    glTextureParameteri(cube, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return cube;
}

GLuint CreateFlat(GLenum format, int width, int height) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, format, width, height);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

GLuint CreateFramebuffer() {
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    return framebuffer;
}

// The environment's cube map for unit 0. A source that is not a cube map
// (a plain image, a render buffer) cannot bind there: the maps then
// convolve nothing and come out black.
GLuint EnvironmentCube(Texture& environment) {
    const GLuint name = environment.GetGLTexture(nullptr, true);
    return IsCubeMapKind(environment.GetImageKind()) ? name : 0;
}

// The passes must not depend on what the caller left: a clear depth below 1,
// closed write masks, blending, culling (the cube is seen from inside) or a
// scissor box would empty or change the maps. This sets what the passes need
// and puts the caller's values back afterwards; the depth test is not among
// them, since every pass leaves it on.
class PassState {
public:
    PassState() {
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        for (size_t i = 0; i < kSwitches.size(); ++i) enabled[i] = glIsEnabled(kSwitches[i]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        for (GLenum capability : kSwitches) glDisable(capability);
    }
    ~PassState() {
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        glDepthMask(depthMask);
        glDepthFunc(static_cast<GLenum>(depthFunc));
        for (size_t i = 0; i < kSwitches.size(); ++i)
            if (enabled[i]) glEnable(kSwitches[i]);
    }
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

private:
    static constexpr std::array<GLenum, 3> kSwitches = {GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    GLint depthFunc = GL_LESS;
    std::array<GLboolean, 3> enabled{};
};

// Black and depth 1, whatever clear values are set.
void ClearTarget(GLuint framebuffer) {
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const GLfloat far = 1.0f;
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);
    glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &far); // nothing where there is no depth
}

// Program begun, environment on unit 0, framebuffer bound, capture camera set.
void BeginCubePass(shCaptureShader& program, GLuint framebuffer, GLuint environment, bool seamless) {
    program.Init();
    program.Begin();
    glBindTextureUnit(0, environment);
    glEnable(GL_DEPTH_TEST);
    if (seamless) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    program.SetCapture(CaptureProjection(), CaptureViews()[0]);
}

void RenderCubeFaces(shCaptureShader& program, GLuint framebuffer, GLuint cube, int level) {
    for (int face = 0; face < kCubeFaceCount; ++face) {
        program.SetCapture(CaptureProjection(), CaptureViews()[static_cast<size_t>(face)]);
        glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0, cube, level, face);
        ClearTarget(framebuffer);
        DrawUnitCube();
    }
}

void EndPass(shShader& program, GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTextureUnit(0, 0);
    program.End();
    program.Release();
    glDeleteFramebuffers(1, &framebuffer);
}

// The maps rendered in this context, by name: one environment file gives the
// same maps every time, so the next model lit by it (the next play of a
// timeline) copies them instead of convolving again, which takes seconds on
// a software renderer. The BRDF map depends on no environment at all.
// Emptied with the images (TextureImage::FreeAll), before the context goes.
struct RenderedMap {
    GLuint glName = 0;
    GLenum target = GL_TEXTURE_CUBE_MAP;
    int side = 0;
    int levels = 1;
};

std::map<std::string, RenderedMap>& RenderedMaps() {
    static std::map<std::string, RenderedMap> maps;
    return maps;
}

constexpr const char* kBrdfKey = "#BRDF#";

// The name an environment's map is kept under: empty (not kept) unless the
// environment is a cube map read from a file.
std::string RenderedKey(const Texture& environment, GLuint source, const char* suffix) {
    const TextureImage* image = environment.GetImage();
    return source && image && !image->params.fileName.empty() ? image->params.fileName + suffix : std::string();
}

void CopyLevels(GLuint from, GLuint to, const RenderedMap& map) {
    const int layers = map.target == GL_TEXTURE_CUBE_MAP ? kCubeFaceCount : 1;
    for (int level = 0; level < map.levels; ++level) {
        const int side = std::max(1, map.side >> level);
        glCopyImageSubData(from, map.target, level, 0, 0, 0, to, map.target, level, 0, 0, 0, side, side, layers);
    }
}

// Fills `glName` (storage made like the kept map's) from the map kept under
// `key`; false when there is none.
bool CopyRendered(const std::string& key, GLuint glName) {
    const auto kept = RenderedMaps().find(key);
    if (key.empty() || kept == RenderedMaps().end()) return false;
    CopyLevels(kept->second.glName, glName, kept->second);
    return true;
}

// Keeps a copy of the map just rendered into `glName` under `key`.
void KeepRendered(const std::string& key, GLuint glName, const RenderedMap& shape, GLenum format) {
    ++Texture::lightingMapRenders;
    if (key.empty()) return;
    RenderedMap kept = shape;
    glCreateTextures(kept.target, 1, &kept.glName);
    glTextureStorage2D(kept.glName, kept.levels, format, kept.side, kept.side);
    CopyLevels(glName, kept.glName, kept);
    RenderedMap& slot = RenderedMaps()[key];
    if (slot.glName) glDeleteTextures(1, &slot.glName);
    slot = kept;
}

} // namespace

void Texture::ReleaseRenderedLightingMaps() {
    for (auto& [key, map] : RenderedMaps()) glDeleteTextures(1, &map.glName);
    RenderedMaps().clear();
}

void Texture::LoadEnvironment(TextureImage& target) {
    int length = 0;
    const uint8_t* bytes = ReadImageBytes(target.params.fileName, length);
    platform::ImageInfo info;
    if (!ReadTextureImageInfo(target.params.fileName, bytes, length, info) ||
        !FitsTexture(GL_MAX_TEXTURE_SIZE, info.width, info.height))
        return;
    const platform::DecodedFloatImage picture = platform::DecodeImageRgbFloat(bytes, length, true);
    if (!picture.pixels) return; // nothing decoded: nothing converted, nothing counted

    const GLuint framebuffer = CreateFramebuffer();
    GLuint depth = 0;
    glCreateRenderbuffers(1, &depth);
    glNamedRenderbufferStorage(depth, GL_DEPTH_COMPONENT24, kEnvironmentFace, kEnvironmentFace);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    const GLuint flat = CreateFlat(GL_RGB32F, picture.width, picture.height);
    {
        PixelUnpack unpack(picture.pixels.get());
        glTextureSubImage2D(flat, 0, 0, 0, picture.width, picture.height, GL_RGB, GL_FLOAT, picture.pixels.get());
    }
    // The image's own name was made for a cube map: storage, mipmaps and all.
    glTextureStorage2D(target.glName, MipLevelCount(kEnvironmentFace, kEnvironmentFace), GL_RGB16F, kEnvironmentFace,
                       kEnvironmentFace);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(target.glName, wrap, GL_CLAMP_TO_EDGE);
    glTextureParameteri(target.glName, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTextureParameteri(target.glName, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const PassState state;
    shHDR2CubeMapShader program;
    BeginCubePass(program, framebuffer, flat, false);
    glViewport(0, 0, kEnvironmentFace, kEnvironmentFace);
    RenderCubeFaces(program, framebuffer, target.glName, 0);
    EndPass(program, framebuffer);
    glGenerateTextureMipmap(target.glName);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &flat);

    target.width = target.height = kEnvironmentFace;
    target.channels = 3;
    target.bytes = kEnvironmentFace * kEnvironmentFace * 24; // six RGB16F faces; mip levels are not counted
}

void Texture::BuildIrradianceMap(Texture& environment, Texture& target) {
    const GLuint source = EnvironmentCube(environment);
    const std::string name = environment.params.fileName + "_irradiance";
    TextureImage& raw = target.CreateRawImage(ImageKind_Lighting, kIrradianceFace, kIrradianceFace, name, environment.params);
    raw.bytes = CubeBytes(kIrradianceFace);
    TextureImage::LogAllocation("[Texture] alloc cubemap " + name, raw.width, raw.height, raw.bytes);
    raw.glName = CreateCube(GL_RGB16F, kIrradianceFace, 1, GL_LINEAR);
    const std::string key = RenderedKey(environment, source, "_irradiance");
    if (CopyRendered(key, raw.glName)) return;

    const GLuint framebuffer = CreateFramebuffer();
    const PassState state;
    shIrradianceSamplerShader program;
    BeginCubePass(program, framebuffer, source, true);
    glViewport(0, 0, kIrradianceFace, kIrradianceFace);
    RenderCubeFaces(program, framebuffer, raw.glName, 0);
    EndPass(program, framebuffer);
    KeepRendered(key, raw.glName, {0, GL_TEXTURE_CUBE_MAP, kIrradianceFace, 1}, GL_RGB16F);
}

void Texture::BuildSpecularMaps(Texture& environment, Texture& prefiltered, Texture& brdf) {
    const GLuint source = EnvironmentCube(environment);
    const TextureParams from = environment.params;
    const PassState state;

    prefiltered.Clear();
    const std::string prefilterName = from.fileName + "_prefilter";
    TextureImage& filtered = prefiltered.CreateRawImage(ImageKind_Lighting, kPrefilterFace, kPrefilterFace, prefilterName, from);
    filtered.bytes = CubeBytes(kPrefilterFace);
    TextureImage::LogAllocation("[Texture] alloc cubemap " + prefilterName, filtered.width, filtered.height, filtered.bytes);
    // The whole chain is allocated; levels 5 and above are never rendered.
    const int filteredLevels = MipLevelCount(kPrefilterFace, kPrefilterFace);
    filtered.glName = CreateCube(GL_RGB16F, kPrefilterFace, filteredLevels, GL_LINEAR_MIPMAP_LINEAR);
    const std::string filteredKey = RenderedKey(environment, source, "_prefilter");
    if (!CopyRendered(filteredKey, filtered.glName)) {
        const GLuint framebuffer = CreateFramebuffer();
        shSpecularSamplerShader program;
        BeginCubePass(program, framebuffer, source, true);
        for (int level = 0; level < kPrefilterLevels; ++level) {
            const int side = kPrefilterFace >> level;
            glViewport(0, 0, side, side);
            program.SetRoughness(static_cast<float>(level) * 0.25f);
            RenderCubeFaces(program, framebuffer, filtered.glName, level);
        }
        EndPass(program, framebuffer);
        KeepRendered(filteredKey, filtered.glName, {0, GL_TEXTURE_CUBE_MAP, kPrefilterFace, filteredLevels}, GL_RGB16F);
    }

    brdf.Clear();
    const std::string brdfName = from.fileName + "_brdf";
    TextureImage& integration = brdf.CreateRawImage(ImageKind_Brdf, kBrdfSide, kBrdfSide, brdfName, from);
    integration.bytes = kBrdfSide * kBrdfSide * 6;
    TextureImage::LogAllocation("[Texture] alloc cubemap " + brdfName, integration.width, integration.height,
                                integration.bytes);
    integration.glName = CreateFlat(GL_RG16F, kBrdfSide, kBrdfSide);
    if (CopyRendered(kBrdfKey, integration.glName)) return;
    const GLuint framebuffer = CreateFramebuffer();
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, integration.glName, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kBrdfSide, kBrdfSide);
    shBRDFIntegrationShader program;
    program.Init();
    program.Begin();
    ClearTarget(framebuffer);
    DrawBrdfQuad();
    EndPass(program, framebuffer);
    KeepRendered(kBrdfKey, integration.glName, {0, GL_TEXTURE_2D, kBrdfSide, 1}, GL_RG16F);
}
