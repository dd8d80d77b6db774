/*
 * Draws with 2D shader programs into a small target and reads pixels back to check GL states,
 * colour controls, placement, turning, texture aspect, and the release and rebuild of programs. A
 * pass runs from Begin or BeginTextured through the uniform and draw calls to End, and the GL
 * states it changes are put back at the end. Pixel rows count from the bottom as GL does, while
 * rectangle positions count downwards from the top. The built-in shaders and the quad are shared,
 * so tests that use them release them while the GL context exists.
 */
#include "nimbar/render/shader/shShader2D.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shCopyColor2D.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

constexpr const char* kSolidRed = "shader/test/2d/solid_red.fs";

// An RGBA8 texture of `width` x `height` texels, all `rgba`.
GLuint MakeSolidTexture(int width, int height, std::array<uint8_t, 4> rgba) {
    // Each element is one texel of 4 bytes in a row without gaps, which is the layout that the
    // upload below reads.
    std::vector<std::array<uint8_t, 4>> data(size_t(width * height), rgba);
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    // Nearest filtering keeps texels from blending, so the tests can expect pure colours. The
    // caller has to delete the texture.
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// 2 x 2 texels: bottom row red, green; top row blue, white.
GLuint QuadrantTexture() {
    // GL takes the first row in memory as the bottom row of the texture.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = MakeSolidTexture(2, 2, {0, 0, 0, 0});
    glTextureSubImage2D(texture, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return texture;
}

// Alpha is cleared to 0 too, so a pixel that was not drawn reads 0, 0, 0, 0 and differs from
// opaque black.
void ClearToBlack() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

// Begin switches depth test, culling and blending off, and End switches on again those that Begin
// found on. End does not switch anything off, which is why culling enabled during the second pass
// survives it.
TEST(Shader2D, BeginAndEndRestoreTheStatesFoundAtBegin) {
    TestTarget target(64, 64);
    shShader2D program;
    LoadTestStage(program, SHADER_ID_Fragment, kSolidRed);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program.Begin();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    program.End();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "off at Begin, left off";

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    program.Begin();
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "off during the pass";
    glEnable(GL_CULL_FACE); // switched on by the user in between: stays on
    program.End();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Leaves the context without blending and culling; the depth test is already off here.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

// The result per channel is texture * mul + add, kept between 0 and max. With t near 0.502, a
// factor of 2 gives 1.004 in red, while a factor of 4 gives 2.008 in alpha and is cut to 1. An add
// of -1 would give a negative green and ends at 0.
TEST(Shader2D, ColourControlsMultiplyAddAndClamp) {
    TestTarget target(64, 64, GL_RGBA16F); // a float target keeps values above 1
    const GLuint texture = MakeSolidTexture(4, 4, {128, 128, 128, 128});
    const float t = 128.0f / 255.0f;
    shCopyColor2D copy;
    copy.Init();
    struct Case {
        glm::vec4 mul, add, max, expected;
    };
    // The default limit leaves colour practically free but holds alpha at 1.
    const glm::vec4 one(1), zero(0), defaultMax(9999, 9999, 9999, 1);
    for (const Case& c : std::initializer_list<Case>{
             {one, zero, defaultMax, {t, t, t, t}},
             {{2, 1, 0, 4}, zero, defaultMax, {2 * t, t, 0, 1}}, // colour may pass 1, alpha never does
             {one, {0.25f, -1, 0, 0}, defaultMax, {t + 0.25f, 0, t, t}},
             {{4, 4, 4, 1}, zero, {0.25f, 0.5f, 9999, 1}, {0.25f, 0.5f, 4 * t, t}},
         }) {
        SCOPED_TRACE(testing::Message() << "mul " << c.mul.x << " add " << c.add.x << " max " << c.max.x);
        ClearToBlack();
        copy.BeginTextured(texture, {1, 1});
        copy.mulColor = c.mul;
        copy.addColor = c.add;
        copy.maxColor = c.max;
        // glUniform4fv writes to the program in use, so these calls belong after BeginTextured and
        // before the draw.
        glUniform4fv(copy.mulColorLocation, 1, &copy.mulColor.x);
        glUniform4fv(copy.addColorLocation, 1, &copy.addColor.x);
        glUniform4fv(copy.maxColorLocation, 1, &copy.maxColor.x);
        copy.DrawQuad();
        copy.End();
        const std::array<float, 4> got = target.PixelFloat(32, 32);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[size_t(i)], c.expected[i], 0.01f) << "channel " << i;
    }
    glDeleteTextures(1, &texture);
}

// The samples lie close to the edges on both sides, so a shift of a few pixels or an upside-down y
// axis is noticed.
TEST(Shader2D, RectanglesLandWhereTheirAnchorsSay) {
    TestTarget target(64, 64);
    shShader2D program;
    LoadTestStage(program, SHADER_ID_Fragment, kSolidRed);
    struct Sample {
        int x, y;
        bool red;
    };
    auto check = [&](std::initializer_list<Sample> samples) {
        for (const Sample& s : samples) {
            SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
            EXPECT_PIXEL_NEAR(target.Pixel(s.x, s.y), s.red ? 255 : 0, 0, 0, s.red ? 255 : 0);
        }
    };
    ClearToBlack();
    program.Begin();
    // Position 0, 0 is the upper-left corner and the size is half the target, so x covers 0 to 31
    // and y, counted from the bottom, 32 to 63.
    program.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0, 0, 0.5f, 0.5f);
    program.End();
    check({{4, 60, true}, {31, 32, true}, {33, 60, false}, {4, 30, false}}); // the upper-left quarter

    ClearToBlack();
    program.Begin();
    // The bottom edge lies 64 pixels below the top, at the lower end of the target, and a height
    // of 16 covers rows 0 to 15. The width of -1 stands for the full width.
    program.DrawRectPixels(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorBottom, 0, 64, -1, 16);
    program.End();
    check({{0, 4, true}, {63, 15, true}, {32, 17, false}}); // a band over the whole width at the bottom

    ClearToBlack();
    program.Begin();
    // Without anchors the position is the centre: 32 plus and minus 16 covers pixels 16 to 47.
    program.DrawRect(DrawRectFlags_None, 0.5f, 0.5f, 0.5f, 0.5f);
    program.End();
    check({{32, 32, true}, {17, 17, true}, {46, 46, true}, {14, 32, false}, {50, 32, false}});
}

TEST(Shader2D, AQuarterTurnTurnsThePictureClockwise) {
    TestTarget target(64, 64);
    const GLuint texture = QuadrantTexture();
    shCopyColor2D copy;
    // No Init is needed before this, since beginning a pass builds the program if that has not
    // been done.
    copy.BeginTextured(texture, {1, 1});
    // A quarter turn in radians, set before DrawRect so that the draw uses it. The samples below
    // sit in the middle of the quadrants, away from the seams.
    copy.texAngle = 1.5707964f;
    copy.DrawRect(DrawRectFlags_None, 0.5f, 0.5f, 1, 1);
    copy.End();
    // Unturned: blue top-left, white top-right, red bottom-left, green bottom-right.
    EXPECT_PIXEL_NEAR(target.Pixel(16, 48), 255, 0, 0, 255);     // top-left shows red
    EXPECT_PIXEL_NEAR(target.Pixel(48, 48), 0, 0, 255, 255);     // top-right shows blue
    EXPECT_PIXEL_NEAR(target.Pixel(48, 16), 255, 255, 255, 255); // bottom-right shows white
    EXPECT_PIXEL_NEAR(target.Pixel(16, 16), 0, 255, 0, 255);     // bottom-left shows green
    glDeleteTextures(1, &texture);
}

// One side fills the target and the other follows from the texture: 32 x 16 texels on 64 pixels of
// width give a height of 32. Centred, that covers rows 16 to 47, so row 17 is inside and row 14
// outside; anchored at the top it covers 32 to 63, so 33 is inside and 30 outside.
TEST(Shader2D, TheCopyKeepsANonSquareTexturesAspect) {
    TestTarget target(64, 64);
    struct Case {
        int textureWidth, textureHeight, flags;
        int inX, inY, outX, outY; // a pixel inside the picture, one outside
    };
    for (const Case& c : std::initializer_list<Case>{
             {32, 16, DrawRectFlags_HeightFromTexture, 32, 17, 32, 14},                                // a centred band
             {32, 16, DrawRectFlags_HeightFromTexture | DrawRectFlags_AnchorTop, 32, 33, 32, 30},       // the top half
             {16, 32, DrawRectFlags_WidthFromTexture, 17, 32, 14, 32},                                  // a centred column
             {16, 32, DrawRectFlags_WidthFromTexture | DrawRectFlags_AnchorRight, 33, 32, 30, 32},      // the right half
         }) {
        SCOPED_TRACE(testing::Message() << c.textureWidth << "x" << c.textureHeight << " flags " << c.flags);
        const GLuint texture = MakeSolidTexture(c.textureWidth, c.textureHeight, {255, 255, 0, 255});
        ClearToBlack();
        shCopyColor2D& copy = GetCopyColor2D();
        copy.BeginTextured(texture, {1, 1});
        copy.DrawQuad(c.flags);
        copy.End();
        EXPECT_PIXEL_NEAR(target.Pixel(c.inX, c.inY), 255, 255, 0, 255);
        EXPECT_PIXEL_NEAR(target.Pixel(c.outX, c.outY), 0, 0, 0, 0);
        glDeleteTextures(1, &texture);
    }
    ReleaseBuiltinShaders(); // while the context exists
}

// Release frees the program and the shared quad, but the built-in shader object can still be used.
// The second half draws without calling CreateBuiltinShaders again, so both must be built anew on
// first use.
TEST(Shader2D, BuiltinsAreReleasedWithTheSharedQuadAndRebuiltOnUse) {
    TestTarget target(64, 64);
    CreateBuiltinShaders();
    ASSERT_NE(GetCopyColor2D().GetProgram(), 0u);
    ASSERT_NE(shShader2D::GetSharedQuad(), nullptr);
    ReleaseBuiltinShaders();
    EXPECT_EQ(GetCopyColor2D().GetProgram(), 0u);
    EXPECT_EQ(shShader2D::GetSharedQuad(), nullptr);

    const GLuint texture = MakeSolidTexture(2, 2, {0, 255, 0, 255});
    GetCopyColor2D().BeginTextured(texture, {1, 1});
    GetCopyColor2D().DrawQuad();
    GetCopyColor2D().End();
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 0, 255, 0, 255);
    glDeleteTextures(1, &texture);
    ReleaseBuiltinShaders();
}

// Uniform locations hold only for the program they were asked from. Compile replaces the program,
// so it has to fetch them again itself, or reset them to -1 when the build fails.
TEST(Shader2D, ADirectCompileRefreshesTheColourLocations) {
    TestTarget target(64, 64);
    static const char* kTinted = "shader/test/2d/tinted.fs"; // paints vMulColor
    static const char* kBroken = "shader/test/2d/broken.fs";
    shShader2D program;
    LoadTestStage(program, SHADER_ID_Fragment, kTinted);
    program.Init();
    ASSERT_GE(program.mulColorLocation, 0);
    program.LoadStageFile(SHADER_ID_Fragment, kBroken, true); // an edited file, reloaded
    // Confirms that the file was found. Otherwise the old text might stay in place and the compile
    // below would be judged on the wrong source.
    ASSERT_EQ(program.GetStage(SHADER_ID_Fragment).path, kBroken);
    {
        // The inner block limits the tolerance for GL errors to the compile that is meant to fail.
        GlErrorsExpected compileErrors; // Mesa also reports compile errors as debug messages
        EXPECT_FALSE(program.Compile());
    }
    EXPECT_EQ(program.mulColorLocation, -1) << "no location into the deleted program";
    // Blue shares no channel with the yellow that is drawn later, so a draw without effect cannot
    // pass for a good one.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.LoadStageFile(SHADER_ID_Fragment, kTinted, true);
    ASSERT_EQ(program.GetStage(SHADER_ID_Fragment).path, kTinted);
    EXPECT_TRUE(program.Compile()) << "a shader effect rebuilds its program this way";
    program.Begin(); // built and clean: no Init, the locations come from Compile
    program.mulColor = {1, 1, 0, 1};
    glUniform4fv(program.mulColorLocation, 1, &program.mulColor.x);
    program.DrawQuad();
    program.End();
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 255, 255, 0, 255);
}
