// The lighting maps of physically based shading. Their passes take seconds
// on a software renderer, so one test builds each map once (and the cheapest,
// the irradiance map, once more from a source that is not a cube map) and
// checks everything on the results.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/render/shader/shShader.h"
#include "nimbar/render/texture/CaptureGeometry.h"
#include "render/texture/TextureTestSupport.h"
#include "support/GlEnvironment.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

const glm::vec3 kEnvironment{0.25f, 0.5f, 2.0f}; // every texel of img/const-envmap.hdr

// The BRDF integration as its program does it, on the CPU: 1024 Hammersley
// points importance-sampled with GGX around (0, 0, 1).
float RadicalInverse(uint32_t bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return static_cast<float>(bits) * 2.3283064365386963e-10f;
}

glm::vec3 SampleGgx(float x, float y, float roughness) {
    const float a = roughness * roughness;
    const float phi = 2.0f * std::numbers::pi_v<float> * x;
    const float cosTheta = std::sqrt((1.0f - y) / (1.0f + (a * a - 1.0f) * y));
    const float sinTheta = std::sqrt(1.0f - cosTheta * cosTheta);
    // Around N = (0, 0, 1) the tangent frame is the x and y axes.
    return glm::normalize(glm::vec3(std::cos(phi) * sinTheta, std::sin(phi) * sinTheta, cosTheta));
}

float SchlickGgx(float cosine, float roughness) {
    const float k = roughness * roughness / 2.0f;
    return cosine / (cosine * (1.0f - k) + k);
}

glm::vec2 IntegrateBrdf(float NdotV, float roughness) {
    constexpr uint32_t kCount = 1024;
    const glm::vec3 V(std::sqrt(1.0f - NdotV * NdotV), 0.0f, NdotV);
    glm::vec2 sum(0.0f);
    for (uint32_t i = 0; i < kCount; ++i) {
        const glm::vec3 H = SampleGgx(static_cast<float>(i) / kCount, RadicalInverse(i), roughness);
        const glm::vec3 L = glm::normalize(2.0f * glm::dot(V, H) * H - V);
        const float NdotL = std::max(L.z, 0.0f), NdotH = std::max(H.z, 0.0f), VdotH = std::max(glm::dot(V, H), 0.0f);
        if (NdotL <= 0.0f) continue;
        const float visibility =
            SchlickGgx(NdotV, roughness) * SchlickGgx(NdotL, roughness) * VdotH / (NdotH * NdotV);
        const float fresnel = std::pow(1.0f - VdotH, 5.0f);
        sum += glm::vec2((1.0f - fresnel) * visibility, fresnel * visibility);
    }
    return sum / static_cast<float>(kCount);
}

// Every face of `cube` at `level` holds `colour` within 1% (centre and a corner).
void ExpectCubeColour(GLuint cube, int level, int side, const glm::vec3& colour) {
    for (int face = 0; face < 6; ++face)
        for (int at : {side / 2, 0}) {
            const auto texel = ReadTexelFloat(cube, at, at, face, level);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(texel[c], colour[c], 0.01f * colour[c])
                    << "face " << face << " level " << level << " texel " << at << " channel " << c;
        }
}

void ExpectCubeBlack(GLuint cube) {
    for (int face = 0; face < 6; ++face) {
        const auto texel = ReadTexelFloat(cube, 1, 1, face);
        EXPECT_EQ(texel[0] + texel[1] + texel[2], 0.0f) << "face " << face;
    }
}

// What every builder leaves behind: framebuffer 0, no program, the depth
// test on, the viewport of its last pass; seamless filtering for the cube passes.
void ExpectStateAfterBuild(int viewportSide, bool seamless) {
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(shShader::GetCurrent(), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    if (seamless) {
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
    }
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{0, 0, viewportSide, viewportSide}));
}

// State a caller may leave behind: the hostile one would empty or change the
// maps if the passes drew with it; the plain one is what other tests expect.
struct CallerState {
    GLdouble clearDepth;
    GLfloat clearRed;
    GLboolean depthMask, greenMask;
    GLenum depthFunc;
    bool switchesOn; // culling, blending, a one-texel scissor box
};
constexpr CallerState kHostile{0.25, 1.0f, GL_FALSE, GL_FALSE, GL_GREATER, true};
constexpr CallerState kPlain{1.0, 0.0f, GL_TRUE, GL_TRUE, GL_LESS, false};
constexpr GLenum kSwitches[] = {GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST};

void SetCallerState(const CallerState& state) {
    glClearDepth(state.clearDepth);
    glClearColor(state.clearRed, 0.0f, 0.0f, state.clearRed);
    glDepthMask(state.depthMask);
    glColorMask(GL_TRUE, state.greenMask, GL_TRUE, GL_TRUE);
    glDepthFunc(state.depthFunc);
    for (GLenum capability : kSwitches) state.switchesOn ? glEnable(capability) : glDisable(capability);
}

void ExpectCallerState(const CallerState& state) {
    GLboolean depthMask = !state.depthMask, colorMask[4] = {};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_EQ(depthMask, state.depthMask);
    EXPECT_EQ(colorMask[1], state.greenMask);
    EXPECT_EQ(GlInteger(GL_DEPTH_FUNC), static_cast<GLint>(state.depthFunc));
    for (GLenum capability : kSwitches) EXPECT_EQ(glIsEnabled(capability), state.switchesOn) << capability;
}

// Leaves the state a build changes as the other tests expect it.
void RestoreState(const std::array<GLint, 4>& viewport, const std::array<GLint, 4>& scissor) {
    SetCallerState(kPlain);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTextureUnit(0, 0);
}

} // namespace

// The caller's clear values, masks, depth function, blending, culling and
// scissor box change nothing and are kept.
TEST(ImageBasedLightingGl, AConstantEnvironmentGivesItsColourInEveryMapAndAFlatSourceABlackMap) {
    const auto viewport = GlViewport();
    Log::Get().Clear();
    Texture environment, irradiance, prefiltered, brdf;
    std::array<GLint, 4> scissor{};
    glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
    SetCallerState(kHostile);
    glScissor(0, 0, 1, 1);
    environment.SetFile("img/const-envmap.hdr");
    ASSERT_TRUE(environment.GetImage());
    const GLuint cube = environment.GetGLTexture();
    ExpectCubeColour(cube, 0, 512, kEnvironment);

    Texture::BuildIrradianceMap(environment, irradiance);
    ExpectStateAfterBuild(32, true);
    ASSERT_TRUE(irradiance.GetRawImage());
    EXPECT_EQ(irradiance.GetImageKind(), ImageKind_Lighting);
    EXPECT_EQ(irradiance.GetRawImage()->bytes, 36864u);
    EXPECT_EQ(irradiance.GetWidth(), 32u);
    // A constant radiance L gives an irradiance of L (the sum's grid makes it 0.3% less).
    ExpectCubeColour(irradiance.GetGLTexture(), 0, 32, kEnvironment);

    prefiltered.params.fileName = "img/old.png"; // emptied by the build
    Texture::BuildSpecularMaps(environment, prefiltered, brdf);
    ExpectStateAfterBuild(512, true);
    ExpectCallerState(kHostile);
    EXPECT_TRUE(prefiltered.params.fileName.empty());
    ASSERT_TRUE(prefiltered.GetRawImage());
    ASSERT_TRUE(brdf.GetRawImage());
    EXPECT_EQ(brdf.GetImageKind(), ImageKind_Brdf);
    EXPECT_EQ(TextureLevelParameter(prefiltered.GetGLTexture(), GL_TEXTURE_WIDTH, 4), 8);
    ExpectCubeColour(prefiltered.GetGLTexture(), 0, 128, kEnvironment);
    ExpectCubeColour(prefiltered.GetGLTexture(), 4, 8, kEnvironment);
    prefiltered.Resolve();
    EXPECT_TRUE(prefiltered.GetRawImage()) << "without names the raw image stays";

    struct Texel {
        int x, y;
    };
    for (const Texel t : {Texel{64, 64}, Texel{256, 128}, Texel{448, 400}}) {
        const glm::vec2 want = IntegrateBrdf((static_cast<float>(t.x) + 0.5f) / 512.0f,
                                             (static_cast<float>(t.y) + 0.5f) / 512.0f);
        const auto got = ReadTexelFloat(brdf.GetGLTexture(), t.x, t.y);
        EXPECT_NEAR(got[0], want.x, 0.002f + 0.002f * want.x) << t.x << "," << t.y;
        EXPECT_NEAR(got[1], want.y, 0.002f + 0.002f * want.y) << t.x << "," << t.y;
    }

    // A second model lit by the same file gets copies of these maps: nothing
    // is rendered again, and the copies hold what was rendered.
    const uint32_t rendered = Texture::lightingMapRenders;
    {
        Texture irradianceAgain, prefilteredAgain, brdfAgain;
        Texture::BuildIrradianceMap(environment, irradianceAgain);
        Texture::BuildSpecularMaps(environment, prefilteredAgain, brdfAgain);
        EXPECT_EQ(Texture::lightingMapRenders, rendered);
        ExpectCubeColour(irradianceAgain.GetGLTexture(), 0, 32, kEnvironment);
        ExpectCubeColour(prefilteredAgain.GetGLTexture(), 0, 128, kEnvironment);
        ExpectCubeColour(prefilteredAgain.GetGLTexture(), 4, 8, kEnvironment);
        for (const Texel t : {Texel{64, 64}, Texel{448, 400}})
            EXPECT_EQ(ReadTexelFloat(brdfAgain.GetGLTexture(), t.x, t.y), ReadTexelFloat(brdf.GetGLTexture(), t.x, t.y));
    }

    const std::string& log = Log::Get().GetText();
    for (const char* line : {
             "[Texture] alloc image img/const-envmap.hdr (512x512) --> vram=6Mo (+6Mo)\n",
             "[Texture] alloc cubemap img/const-envmap.hdr_irradiance (32x32) --> vram=6Mo (+0Mo)\n",
             "[Texture] alloc cubemap img/const-envmap.hdr_prefilter (128x128) --> vram=6Mo (+0Mo)\n",
             "[Texture] alloc cubemap img/const-envmap.hdr_brdf (512x512) --> vram=8Mo (+1Mo)\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }

    // Again into the same target, from a 2D picture: it cannot be sampled as
    // a cube map, so the map comes out black even with the environment still
    // bound on unit 0 (both builders take their source through one check).
    // The old map is freed first.
    Texture flat;
    ASSERT_TRUE(flat.SetFile("img/sky.hdr"));
    Log::Get().Clear();
    glBindTextureUnit(0, cube);
    Texture::BuildIrradianceMap(flat, irradiance);
    const std::string again = Log::Get().GetText();
    const size_t freed = again.find("[Texture] free image img/const-envmap.hdr_irradiance --> vram=8Mo\n");
    const size_t made = again.find("[Texture] alloc cubemap img/sky.hdr_irradiance (32x32)");
    EXPECT_NE(freed, std::string::npos) << again;
    EXPECT_LT(freed, made);
    ExpectCubeBlack(irradiance.GetGLTexture());
    EXPECT_EQ(Texture::lightingMapRenders, rendered + 1) << "a source that is no cube map read from a file is not kept";

    // What the builders kept goes with the images: a new context starts
    // without it, and the same file is rendered again.
    TextureImage::FreeAll();
    environment.Clear();
    ASSERT_TRUE(environment.SetFile("img/const-envmap.hdr"));
    Texture::BuildIrradianceMap(environment, irradiance);
    EXPECT_EQ(Texture::lightingMapRenders, rendered + 2);
    ExpectCubeColour(irradiance.GetGLTexture(), 0, 32, kEnvironment);
    RestoreState(viewport, scissor);

    TextureImage::FreeAll();
    ReleaseCaptureGeometry();
    EXPECT_EQ(TextureImage::GetVideoMemory(), 0);
}
