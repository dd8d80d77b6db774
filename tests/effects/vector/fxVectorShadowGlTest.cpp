// The shadow effect between the triangles and their display, in a played timeline.
#include "nimbar/effects/vector/fxVectorShadow.h"

#include "effects/vector/VectorEffectTestSupport.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/shader/fxShader2d.h"
#include "nimbar/effects/vector/fxVectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorShadow.h"
#include "support/CountOf.h"

#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

// kLitDisplay refers to this name in "Shadow Buffer". The shadow items below that use the map give
// no "Vector Buffer", so the display's setting is their link to it.
constexpr const char* kShadowMap = R"("Name": "ShadowMap", "ShadowMap": true, "Clear": true, "Unbind": true)";
// A grey of 0.5 reads as about 128 when fully lit, far from both the black of a shadow and the
// blue of the caster.
constexpr const char* kReceiver = R"("X0": -0.9, "X1": 0.9, "Z": 0, "Color.r": 0.5, "Color.g": 0.5, "Color.b": 0.5)";
// Hangs 0.5 above the receiver and covers only x -0.6 to -0.2, which leaves room on the receiver
// for the shadow and for a lit part.
constexpr const char* kCaster = R"("X0": -0.6, "X1": -0.2, "Z": 0.5, "Color.r": 0, "Color.g": 0, "Color.b": 1)";
// The light falls along +x and down: the caster's shadow lies 0.5 further along x.
constexpr const char* kLitDisplay = R"("Name": "V", "Color Brightness": 0, "Light Dir.x": 1, "Light Dir.y": 0,
    "Light Dir.z": -1, "Shadow PosDist.w": 2, "Shadow Bias.x": 0.002, "Light Shadow ": 1, "Ambient Col.r": 0,
    "Ambient Col.g": 0, "Ambient Col.b": 0, "Decay Steps": 1, "Shadow Buffer": "ShadowMap")";

using fxVectorShadowGl = VectorEffectGl;

// A 2D shader effect "Ground" whose program has a mat4 uLightMatrix.
constexpr const char* kGround = R"("Name": "Ground", "Shaders/Fragment": "shader/test/fx/lightmatrix.fs",
    "Shaders/Vertex": "")";

// The program's uLightMatrix as GL holds it.
glm::mat4 LightMatrixOf(fxShader& shader) {
    // This puts -7 on the diagonal, a value the tests do not expect from a light. It is returned
    // when there is no program, and it also survives when the uniform does not exist, since GL
    // then reports an error and writes nothing.
    glm::mat4 m(-7.0f);
    const GLuint program = shader.GetShaderProgram() ? shader.GetShaderProgram()->GetProgram() : 0;
    if (!program) return m;
    glGetUniformfv(program, glGetUniformLocation(program, "uLightMatrix"), glm::value_ptr(m));
    return m;
}

int Pixel(float x) { return static_cast<int>((x + 1.0f) * 32.0f); }

// Texels of the map nearer than its far plane.
int CoveredTexels(Framebuffer& map) {
    std::vector<float> depth(static_cast<size_t>(map.GetWidth() * map.GetHeight()));
    // Reads the texture by its id without binding it, so the GL state of the running frame stays
    // as it was. The size is passed in bytes, not in texels.
    glGetTextureImage(map.GetDepthTexture(), 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                      static_cast<GLsizei>(depth.size() * sizeof(float)), depth.data());
    int n = 0;
    for (float d : depth) n += d < 1.0f ? 1 : 0;
    return n;
}

} // namespace

TEST_F(fxVectorShadowGl, ATriangleShadowsAnother) {
    // The shadow item must come after both squares, which have to be in the list it draws, and
    // before the display, which empties that list. It names a display that stands later in the
    // track, so the link cannot depend on track order.
    auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", kShadowMap), Item("fxSquare", kReceiver),
                                           Item("fxSquare", kCaster),
                                           Item("fxVectorShadow", R"("Vector Display": "V")"),
                                           Item("fxVectorDisplay", kLitDisplay)}));
    PlayStartFrame(*sequence);
    PlayFrame(*sequence, 1.0f / 60);
    const GLuint id = DefaultId();
    // Falling 0.5 in z moves the light 0.5 along x, so the caster's -0.6 to -0.2 darkens -0.1 to
    // 0.3, with 0.1 in the middle. Ambient light is 0, which makes the shadow nearly black. The
    // sample at 0.7 lies outside it.
    EXPECT_LT(ReadPixel(id, Pixel(0.1f), 32)[0], 10) << "in the shadow";
    EXPECT_NEAR(ReadPixel(id, Pixel(0.7f), 32)[0], 128, 3) << "lit";
    EXPECT_GT(ReadPixel(id, Pixel(-0.4f), 32)[2], 200) << "the caster itself";
    auto& v = Find<fxVectorDisplay>(*sequence, "V");
    auto& map = Find<fxBufferDisplay>(*sequence, "ShadowMap");
    EXPECT_EQ(v.params.shadowFramebuffer.Get(), &map.GetRenderBuffer()->framebuffer);
    EndFrame();
}

TEST_F(fxVectorShadowGl, WithoutClearShadowsOfSeveralItemsAccumulate) {
    int covered[2] = {0, 0};
    for (int clear = 0; clear < 2; ++clear) {
        // Only the second shadow item varies. The first leaves "Clear" at its default, true, so
        // each pass begins with a map that holds just the first square.
        const std::string second = std::string(R"("Vector Display": "V", "Clear": )") + (clear ? "true" : "false");
        auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", kShadowMap),
                                               Item("fxSquare", R"("X0": -0.9, "X1": -0.5, "Z": 0.5)"),
                                               Item("fxVectorShadow", R"("Vector Display": "V")"),
                                               Item("fxVectorDisplay", kLitDisplay), // empties the lists
                                               Item("fxSquare", R"("X0": 0.5, "X1": 0.9, "Z": 0.5)"),
                                               Item("fxVectorShadow", second)}));
        PlayStartFrame(*sequence);
        PlayFrame(*sequence, 1.0f / 60);
        covered[clear] = CoveredTexels(Find<fxBufferDisplay>(*sequence, "ShadowMap").GetRenderBuffer()->framebuffer);
        EndFrame();
    }
    EXPECT_GT(covered[1], 0);
    // Both squares are 0.4 wide, so keeping the first should about double the count. Asking for
    // more than one and a half times leaves room for edge texels and still fails if the first
    // square was wiped.
    EXPECT_GT(covered[0], covered[1] + covered[1] / 2) << "both squares, against the second alone";
}

TEST_F(fxVectorShadowGl, MissingLinksDoNothingSilently) {
    // Each shadow item has a link that leads nowhere: a display, a buffer or a shader called
    // "None". V itself asks for a shadow buffer that does not exist, so no item has a map to draw
    // into.
    auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", kShadowMap), Item("fxSquare", kReceiver),
                                           Item("fxVectorShadow", R"("Name": "NoDisplay", "Vector Display": "None")"),
                                           Item("fxVectorShadow", R"("Name": "NoBuffer", "Vector Buffer": "None",
        "Vector Display": "V")"),
                                           Item("fxVectorShadow", R"("Name": "NoShader", "Vector Display": "V",
        "Shader": "None", "ShaderVarMat": "uLight")"),
                                           Item("fxVectorDisplay", R"("Name": "V", "Shadow Buffer": "Elsewhere")")}));
    // Played twice, so that a message written only on a repeated start would be counted as well.
    PlayStartFrame(*sequence);
    PlayStartFrame(*sequence);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "fxVectorShadow"), 0);
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(CountOf(Log::Get().GetText(), "rror"), 0);
    EXPECT_EQ(Find<fxVectorShadow>(*sequence, "NoShader").shaderEffect.Get(), nullptr);
    EXPECT_EQ(Find<fxVectorDisplay>(*sequence, "V").params.shadowFramebuffer.Get(), nullptr);
    EXPECT_EQ(CoveredTexels(Find<fxBufferDisplay>(*sequence, "ShadowMap").GetRenderBuffer()->framebuffer), 0);
}

TEST_F(fxVectorShadowGl, HandsTheLightMatrixToAShaderEffectsUniformWhenNamed) {
    // The empty name runs the same scene with the shader link intact, so the missing variable name
    // is the only difference.
    for (const char* variable : {"uLightMatrix", ""}) {
        SCOPED_TRACE(variable);
        const std::string link = std::string(R"("Vector Display": "V", "Shader": "Ground", "ShaderVarMat": ")") +
                                 variable + "\"";
        auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", kShadowMap), Item("fxSquare", kReceiver),
                                               Item("fxSquare", kCaster), Item("fxVectorShadow", link),
                                               Item("fxVectorDisplay", kLitDisplay), Item("fxShader2d", kGround)}));
        PlayStartFrame(*sequence);
        PlayFrame(*sequence, 1.0f / 60);
        auto& ground = Find<fxShader2d>(*sequence, "Ground");
        ASSERT_NE(ground.GetShaderProgram(), nullptr);
        // Without a linked program LightMatrixOf would return its placeholder, and the inequality
        // in the empty-name branch would then hold for the wrong reason.
        ASSERT_NE(ground.GetShaderProgram()->GetProgram(), 0u) << shShader::GetErrorText();
        // Recomputed from the params the display ended up with. The comparison below is exact,
        // which works because GL returns a float uniform just as it was set.
        const glm::mat4 light = ComputeVectorShadowMatrix(Find<fxVectorDisplay>(*sequence, "V").params);
        // Rules out an identity matrix, which could match the uniform without any light having
        // been worked out.
        EXPECT_NE(light, glm::mat4(1.0f));
        if (*variable) {
            EXPECT_EQ(LightMatrixOf(ground), light);
        } else {
            EXPECT_NE(LightMatrixOf(ground), light) << "an empty name leaves the shader untouched";
            EXPECT_GT(CoveredTexels(Find<fxBufferDisplay>(*sequence, "ShadowMap").GetRenderBuffer()->framebuffer), 0)
                << "the shadow map is drawn all the same";
        }
        EndFrame();
    }
}
