/*
 * Checks that the notes written behind uniform declarations in shader source decide what is
 * uploaded to each uniform. A test gives an effect a fragment stage, draws it, and then reads
 * either a pixel or the uniform's value back from the program. The inputs come from shared state:
 * the current camera, the effect clock, the texture slot tables and the variable lists. The tests
 * on constants and rebuilds also count compile messages in the log, which the fixture empties
 * before each test.
 */
#include "nimbar/render/shader/ShaderUniform.h"

#include "render/shader/ShaderOwnerEffect.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/VariableTestSupport.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/render/shader/ShaderContext.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/core/Log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Builds the effect's fragment stage from `lines` and a main writing `body`.
void SetStage(fxShaderOwned& effect, const std::string& lines, const std::string& body) {
    // The notes are line comments, so the line break added after the last declaration is needed:
    // without it the main function would become part of that comment.
    effect.SetFragment("SHADER_HEADER\nout vec4 FragColor;\n" + lines + "\nvoid main() {\n" + body + "\n}\n");
}

// A uniform's floats (up to a mat4) as the bound program holds them.
std::array<float, 16> UniformFloats(const shShader& program, const char* name) {
    std::array<float, 16> v{};
    // The filler shows up in a failed comparison when GL wrote fewer components than expected or
    // the uniform is not active. GL drops uniforms that the shader does not use, so a stage has to
    // use every uniform it wants to check.
    v.fill(-999.0f);
    const GLint location = glGetUniformLocation(program.GetProgram(), name);
    EXPECT_GE(location, 0) << name << " is not active";
    if (location >= 0) glGetnUniformfv(program.GetProgram(), location, GLsizei(sizeof v), v.data());
    return v;
}

void ExpectFloats(const shShader& program, const char* name, std::initializer_list<float> want) {
    SCOPED_TRACE(name);
    const std::array<float, 16> got = UniformFloats(program, name);
    size_t i = 0;
    // Only the listed components are compared, and there may be at most 16 of them.
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-5f) << "component " << i;
        ++i;
    }
}

void ExpectMatrix(const shShader& program, const char* name, const glm::mat4& want) {
    SCOPED_TRACE(name);
    const std::array<float, 16> got = UniformFloats(program, name);
    const float* w = &want[0][0];
    // The tolerance grows with the entry, so an entry of 200 may be off by 0.02 while anything up
    // to 1 gets 0.0001. Both sides are in column order.
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(got[i], w[i], 1e-4f * std::max(1.0f, std::fabs(w[i]))) << i;
}

GLint UniformInt(const shShader& program, const char* name) {
    GLint value = -999;
    const GLint location = glGetUniformLocation(program.GetProgram(), name);
    EXPECT_GE(location, 0) << name << " is not active";
    if (location >= 0) glGetUniformiv(program.GetProgram(), location, &value);
    return value;
}

int Compiles(const std::string& log) {
    int n = 0;
    // Counts over the whole log, so a test that wants the builds of one step clears the log before
    // that step.
    for (size_t at = log.find("[Shader] compile"); at != std::string::npos; at = log.find("[Shader] compile", at + 1))
        ++n;
    return n;
}

// Each test draws into its own 64 px target; the effect clock, the texture
// tables and the current camera are put back afterwards.
class ShaderAnnotationsGl : public testing::Test {
protected:
    void SetUp() override {
        Log::Get().Clear();
        target.Bind();
        // A copy of the camera itself and not of the pointer, since the tests change the camera in
        // place.
        savedCamera = *RenderState::GetTarget().camera;
    }
    void TearDown() override {
        // The clock it points to is a local of the test and is gone by now.
        ShaderContext::currentEffect = nullptr;
        TextureSlotArrays::Clear();
        *RenderState::GetTarget().camera = savedCamera;
        TextureImage::FreeAll();
    }
    TestTarget target{64, 64};
    RenderCamera savedCamera;
};

} // namespace

// An ATTR float, a COLORS vec3 and a TEXTURE3 sampler of a real texture make
// the colour; an empty unit draws without a GL error.
TEST_F(ShaderAnnotationsGl, AttributesColoursAndATextureUnitMakeThePicture) {
    fxShaderOwned effect;
    // The left half of the picture shows the uniforms and the right half the texture, so one draw
    // covers both. The fourth value of a COLORS vec3 scales the other three.
    SetStage(effect,
             "uniform float fLevel; // ATTR=Level, 0.5\n"
             "uniform vec3 cTint; // COLORS, ATTR=Tint, 1, 0.5, 0, 0.5\n"
             "uniform sampler2D tex; // TEXTURE3",
             "FragColor = gl_FragCoord.x < 32.0 ? vec4(fLevel, cTint.r, cTint.g, 1.0)\n"
             "                                  : texelFetch(tex, ivec2(0), 0);");
    Texture texture;
    ASSERT_TRUE(texture.SetFile("img/quadrants.png"));
    const GLuint name = texture.GetGLTexture();
    ASSERT_NE(name, 0u);
    // The expected colour is read from the texture itself, so the test does not depend on what the
    // image contains.
    const std::array<uint8_t, 4> texel = ReadTexel(name, 0, 0);

    glBindTextureUnit(3, name);
    effect.Draw();
    glBindTextureUnit(3, 0);
    ASSERT_NE(effect.program.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 128, 128, 64, 255); // 0.5, 1 x 0.5, 0.5 x 0.5
    EXPECT_PIXEL_NEAR(target.Pixel(56, 8), texel[0], texel[1], texel[2], texel[3]);

    // Attribute edits reach the picture at the next draw; unit 3 now empty.
    effect.Attribute("Level")->ValueIn<float>(&effect) = 0.25f;
    // The fourth colour value is reached as Tint.s. Raising it from 0.5 to 1 doubles red and green
    // in the tint to 1 and 0.5, seen as 255 and 128.
    effect.Attribute("Tint.s")->ValueIn<float>(&effect) = 1.0f;
    effect.Draw();
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 64, 255, 128, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(56, 8), 0, 0, 0, 255);
    EXPECT_EQ(UniformInt(effect.program, "tex"), 3);
}

TEST_F(ShaderAnnotationsGl, EveryUploadFollowsItsSemantic) {
    FreshVariableLists lists;
    VariableItem* palette = VariableManager::Add(std::make_unique<VariableColor>("Palette", "fog|sky"));
    // Each entry of the colour variable takes three values: fog holds 0 to 2 and sky 3 to 5.
    palette->values[3] = 0.125f;
    palette->values[4] = 0.25f;
    palette->values[5] = 0.75f;

    RenderCamera& camera = *RenderState::GetTarget().camera;
    UpdateCamera(camera, glm::mat4(1.0f), 64.0f, 32.0f);
    camera.model = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    // The products are rebuilt by hand because the model matrix changed after UpdateCamera.
    // Clearing the two valid marks below makes the cached inverses be worked out again; otherwise
    // those of the old matrices could be uploaded.
    camera.modelView = camera.view * camera.model;
    camera.mvp = camera.projection * camera.modelView;
    camera.inverseMvpValid = camera.inverseModelValid = 0;

    fxShaderOwned effect;
    // Each entry holds a slot number followed by its lod, uv and mat values. Slots 2 and 24 differ
    // in every value, so a read from the wrong slot or table shows.
    effect.slots = {{2, {0.5f, 0.75f}, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, 4}},
                    {24, {2.0f, 4.0f}, {5, 6, 7, 8}, {-1, -2, -3, -4}}};
    // The body adds everything up only to keep each uniform active; its colour is not checked. The
    // 9, 9, 9 behind the sky variable are defaults that must lose to the variable's own value.
    SetStage(effect,
             "uniform float t; // TIME\n"
             "uniform float f; // FADE\n"
             "uniform vec3 r; // RESOLUTION\n"
             "uniform vec4 r4; // RESOLUTION\n"
             "uniform mat4 mv; // CAMMV\n"
             "uniform mat4 mvp; // CAMMVP\n"
             "uniform mat4 model; // CAMMODEL\n"
             "uniform mat4 view; // CAMVIEW\n"
             "uniform mat4 proj; // CAMPROJ\n"
             "uniform mat4 mvinv; // CAMMVINV\n"
             "uniform mat4 mvpinv; // CAMMVPINV\n"
             "uniform mat4 modelinv; // CAMMODELINV\n"
             "uniform mat4 projinv; // CAMPROJINV\n"
             "uniform mat4 cam; // CAMERA\n"
             "uniform mat4 plain; // 1, 2, 3\n"
             "uniform vec2 lod; // TEXTURELOD2\n"
             "uniform vec4 uv; // TEXTUREUV24\n"
             "uniform vec4 mat; // TEXTUREMAT2\n"
             "uniform vec3 sky; // VAR=Palette.sky, 9, 9, 9\n"
             "uniform vec3 cs; // COLORS, 1, 0.5, 0, 2\n"
             "uniform vec4 cs4; // COLORS, 1, 0.5, 0, 2\n"
             "uniform float x[8]; // 1, 2, 3, 4, 5, 6, 7, 8\n"
             "uniform int frame; // FRAME, 5\n"
             "uniform sampler2D far; // TEXTURE31\n"
             "uniform sampler2D none;",
             "float m = mv[0][0] + mvp[0][0] + model[0][0] + view[0][0] + proj[0][0] + mvinv[0][0] + mvpinv[0][0]\n"
             "        + modelinv[0][0] + projinv[0][0] + cam[0][0] + plain[0][0];\n"
             "float s = 0.0; for (int i = 0; i < 8; ++i) s += x[i];\n"
             "FragColor = vec4(t + f + r.x + r4.w + m + lod.x + uv.x + mat.x + sky.x + cs.x + cs4.w + s + float(frame),\n"
             "                 texture(far, vec2(0.5)).x, texture(none, vec2(0.5)).x, 1.0);");
    effect.program.timeMode = ShaderTimeMode_Fx;
    effect.program.timeOffset = 0.0f;
    const ShaderEffectClock clock{1.5f, 2.5f, 3.5f, 0.25f};

    // Inside an effect's update: its time and fade.
    ShaderContext::currentEffect = &clock;
    effect.Draw();
    ASSERT_NE(effect.program.GetProgram(), 0u) << shShader::GetErrorText();
    glUseProgram(effect.program.GetProgram());
    // Time is the clock's first value and fade its last; the two in between differ, so a mix-up
    // would be noticed.
    ExpectFloats(effect.program, "t", {1.5f});
    ExpectFloats(effect.program, "f", {0.25f});
    // The third component is width divided by height, and a vec4 gets 0 in its fourth.
    ExpectFloats(effect.program, "r", {64.0f, 64.0f, 1.0f});
    ExpectFloats(effect.program, "r4", {64.0f, 64.0f, 1.0f, 0.0f});
    ExpectMatrix(effect.program, "mv", camera.modelView);
    ExpectMatrix(effect.program, "mvp", camera.mvp);
    ExpectMatrix(effect.program, "model", camera.model);
    ExpectMatrix(effect.program, "view", camera.view);
    ExpectMatrix(effect.program, "proj", camera.projection);
    ExpectMatrix(effect.program, "mvinv", glm::inverse(camera.modelView));
    ExpectMatrix(effect.program, "mvpinv", glm::inverse(camera.mvp));
    ExpectMatrix(effect.program, "modelinv", glm::inverse(camera.model));
    ExpectMatrix(effect.program, "projinv", glm::inverse(camera.projection));
    ExpectMatrix(effect.program, "cam", glm::inverse(camera.view));
    EXPECT_GT(std::fabs(UniformFloats(effect.program, "mvinv")[0] - UniformFloats(effect.program, "mvpinv")[0]),
              1e-3f)
        << "the projection is not the identity: the two inverses differ";
    // Defaults that run out are filled with zeros, here the 13 remaining entries of the matrix, of
    // which the first is checked.
    ExpectFloats(effect.program, "plain", {1.0f, 2.0f, 3.0f, 0.0f});
    ExpectFloats(effect.program, "lod", {0.5f, 0.75f});
    ExpectFloats(effect.program, "uv", {5, 6, 7, 8});
    ExpectFloats(effect.program, "mat", {1, 2, 3, 4});
    ExpectFloats(effect.program, "sky", {0.125f, 0.25f, 0.75f});
    // The fourth colour value, 2, scales 1, 0.5, 0 to 2, 1, 0 without clamping. In the vec4 below
    // it is also passed on unchanged as the last component.
    ExpectFloats(effect.program, "cs", {2.0f, 1.0f, 0.0f});
    ExpectFloats(effect.program, "cs4", {2.0f, 1.0f, 0.0f, 2.0f});
    for (int i = 0; i < 8; ++i)
        ExpectFloats(effect.program, ("x[" + std::to_string(i) + "]").c_str(), {float(i + 1)});
    EXPECT_EQ(UniformInt(effect.program, "frame"), 0);
    // Unit 31 is beyond the last one allowed and is brought down to 24. A sampler without a note
    // gets unit 0.
    EXPECT_EQ(UniformInt(effect.program, "far"), 24);
    EXPECT_EQ(UniformInt(effect.program, "none"), 0);
    EXPECT_EQ(TextureSlotArrays::lod[2], glm::vec2(1.0f, 1.0f)) << "the effect put its entry back after drawing";

    // Outside any update: no effect time, full fade; the variable is read at each Begin.
    ShaderContext::currentEffect = nullptr;
    // The program is not rebuilt for this: the next Begin simply reads the variable again, and the
    // log still shows one compile for both draws.
    palette->values[3] = 0.5f;
    effect.Draw();
    glUseProgram(effect.program.GetProgram());
    ExpectFloats(effect.program, "t", {0.0f});
    ExpectFloats(effect.program, "f", {1.0f});
    ExpectFloats(effect.program, "sky", {0.5f, 0.25f, 0.75f});
    glUseProgram(0);
    EXPECT_EQ(Compiles(Log::Get().GetText()), 1);
}

TEST_F(ShaderAnnotationsGl, AResolutionFollowsTheViewport) {
    TestTarget wide(64, 32);
    wide.Bind();
    fxShaderOwned effect;
    SetStage(effect, "uniform vec3 r; // RESOLUTION", "FragColor = vec4(r, 1.0);");
    effect.Draw();
    glUseProgram(effect.program.GetProgram());
    // A target that is not square tells width from height and gives an aspect of 64 / 32 = 2.
    ExpectFloats(effect.program, "r", {64.0f, 32.0f, 2.0f});
    glUseProgram(0);
    // The wide target ends with this test, so the fixture's own is bound again.
    target.Bind();
}

TEST_F(ShaderAnnotationsGl, AConstantChangeRebuildsOnce) {
    fxShaderOwned effect;
    // The constant is built into the program, so a new value needs a new build. The picture shows
    // which value was compiled: 2 / 8 gives 64, and 4 / 8 gives 128.
    SetStage(effect, "uniform int iCount; // CONST, ATTR=Count, 2", "FragColor = vec4(float(iCount) / 8.0, 0, 0, 1);");
    effect.Draw();
    ASSERT_NE(effect.program.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_PIXEL_NEAR(target.Pixel(4, 4), 64, 0, 0, 255);
    effect.Draw();
    EXPECT_EQ(Compiles(Log::Get().GetText()), 1);

    Log::Get().Clear();
    effect.Attribute("Count")->ValueIn<int32_t>(&effect) = 4;
    effect.Draw();
    EXPECT_PIXEL_NEAR(target.Pixel(4, 4), 128, 0, 0, 255);
    effect.Draw();
    // Writing the value it already has must not count as a change, so the total stays at one
    // build.
    effect.Attribute("Count")->ValueIn<int32_t>(&effect) = 4;
    effect.Draw();
    EXPECT_EQ(Compiles(Log::Get().GetText()), 1) << Log::Get().GetText();
}

TEST_F(ShaderAnnotationsGl, ANonFiniteConstantCompilesOnce) {
    // NaN is not equal to itself, so a plain comparison with the last compiled value would find a
    // change at every draw and rebuild each time. One compile over the three draws after the edit
    // rules that out.
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(value);
        fxShaderOwned effect;
        SetStage(effect, "uniform float k; // CONST, ATTR=K, 1",
                 "FragColor = vec4(isnan(k) ? 1.0 : 0.0, isinf(k) ? 1.0 : 0.0, 0, 1);");
        effect.Draw(); // the first build declares the attribute
        Log::Get().Clear();
        effect.Attribute("K")->ValueIn<float>(&effect) = value;
        effect.Draw();
        ASSERT_NE(effect.program.GetProgram(), 0u) << shShader::GetErrorText();
        effect.Draw();
        effect.Draw();
        EXPECT_EQ(Compiles(Log::Get().GetText()), 1) << Log::Get().GetText();
        const bool nan = std::isnan(value);
        // Red marks NaN and green marks an infinity of either sign, which proves that the value
        // survived its way into the shader source.
        EXPECT_PIXEL_NEAR(target.Pixel(4, 4), nan ? 255 : 0, nan ? 0 : 255, 0, 255);
    }
}

// A uniform whose first registration reserved no words (TIME) reads zeros
// after a rebuild makes it a plain uniform, never its neighbour's words.
TEST_F(ShaderAnnotationsGl, WordsAUniformDoesNotOwnUploadAsZero) {
    fxShaderOwned effect;
    SetStage(effect, "uniform float t; // TIME\nuniform float n; // 1.5", "FragColor = vec4(t, n, 0, 1);");
    effect.Draw();
    ASSERT_NE(effect.program.GetProgram(), 0u);
    // The new text drops both notes. The second uniform keeps the 1.5 from its first registration,
    // while the first owns no stored value and must not pick up that 1.5.
    SetStage(effect, "uniform float t;\nuniform float n;", "FragColor = vec4(t, n, 0, 1);");
    // The first Draw built the program by itself; for the replaced text the rebuild is asked for
    // explicitly.
    effect.program.Compile();
    effect.Draw();
    glUseProgram(effect.program.GetProgram());
    ExpectFloats(effect.program, "t", {0.0f});
    ExpectFloats(effect.program, "n", {1.5f});
    glUseProgram(0);
}
