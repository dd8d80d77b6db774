/*
 * Builds the shared image programs on a live GL context, draws with them into a 16 x 16 target and
 * compares pixels. The fixture installs them, so CreateBuiltinShaders and ReleaseBuiltinShaders
 * handle them together with the built-in shaders. The getters return the same objects in each
 * test, so a program, a replaced stage source or the current RenderBuffer would carry over into
 * the next test unless it is released or reset.
 */
#include "nimbar/effects/shader/ImagePrograms.h"

#include "nimbar/effects/shader/shImage2d.h"
#include "nimbar/effects/shader/shImage3d.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Makes a texture that reads the same at any coordinate, so the tests need no exact texture
// coordinates. The storage has a single level, which keeps the texture complete under the default
// mipmap filter. The caller deletes it.
GLuint OneTexel(std::array<uint8_t, 4> rgba) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(texture, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

std::vector<shShader*> AllSix() {
    return {&GetImage2d(),      &GetImage3d(),      &GetImage2dAlpha(0),
            &GetImage2dAlpha(1), &GetImage2dAlpha(2), &GetImage2dAlpha(3)};
}

class ImageProgramsGl : public testing::Test {
protected:
    void SetUp() override { InstallImagePrograms(); }
    // Releases the programs while the extension is still installed, because ReleaseBuiltinShaders
    // is what frees the image programs too. Clearing Current also covers a test that stopped at a
    // failed ASSERT with Current pointing to its local buffer.
    void TearDown() override {
        ReleaseBuiltinShaders();
        SetBuiltinShaderExtension({});
        RenderBuffer::Current = nullptr;
    }
};

} // namespace

TEST_F(ImageProgramsGl, AreBuiltAfterTheBuiltinsOnlyWhileTheFirstHasNoProgram) {
    CreateBuiltinShaders();
    for (shShader* program : AllSix()) ASSERT_NE(program->GetProgram(), 0u) << shShader::GetErrorText();
    const uint32_t first = GetImage2d().GetProgram();

    // Releasing a program other than the first leaves the first in place, and the first one alone
    // decides whether the group is built. The 3D program therefore stays at 0 until its own Init.
    GetImage3d().Release();
    CreateBuiltinShaders(); // the single 2D image program has one: none is built again
    EXPECT_EQ(GetImage3d().GetProgram(), 0u);
    EXPECT_EQ(GetImage2d().GetProgram(), first);

    GetImage3d().Init();
    ReleaseBuiltinShaders();
    for (shShader* program : AllSix()) EXPECT_EQ(program->GetProgram(), 0u);
    ReleaseBuiltinShaders(); // nothing left to release
}

// With the first program at 0 and the other five built, the release must look at each program by
// itself. If it took the first as the sign for the group, as the build does, the five would leak.
TEST_F(ImageProgramsGl, ShutdownReleasesEachThatWasBuiltWhenTheFirstFailed) {
    GetImage2d().SetStageSource(SHADER_ID_Fragment, "SHADER_HEADER\nnot a shader", "broken_image_2d.fs");
    {
        GlErrorsExpected compileErrors; // Mesa also reports compile errors as debug messages
        testing::internal::CaptureStdout(); // the failed build's log
        CreateBuiltinShaders();
        testing::internal::GetCapturedStdout();
    }
    GetImage2d().SetStageSource(SHADER_ID_Fragment, nullptr, nullptr); // the next Init takes the embedded text
    ASSERT_EQ(GetImage2d().GetProgram(), 0u);
    for (shShader* program : AllSix()) {
        if (program == &GetImage2d()) continue;
        ASSERT_NE(program->GetProgram(), 0u) << shShader::GetErrorText();
    }

    ReleaseBuiltinShaders();
    for (shShader* program : AllSix()) EXPECT_EQ(program->GetProgram(), 0u);
}

TEST_F(ImageProgramsGl, TakeTheAlphaFromTheChannelTheirIndexNames) {
    TestTarget target(16, 16);
    const GLuint picture = OneTexel({0, 255, 0, 255});
    const GLuint alpha = OneTexel({64, 128, 192, 32});
    struct Case {
        shImage2d& program;
        int alpha;
    };
    // The mask texel is (64, 128, 192, 32): index 0 takes its alpha 32, 1 its red 64, 2 its green
    // 128 and 3 its blue 192. Index 7 gives the same result as 3, and the plain program keeps the
    // picture's own alpha of 255.
    for (const Case& c : {Case{GetImage2d(), 255}, Case{GetImage2dAlpha(0), 32}, Case{GetImage2dAlpha(1), 64},
                          Case{GetImage2dAlpha(2), 128}, Case{GetImage2dAlpha(3), 192}, Case{GetImage2dAlpha(7), 192}}) {
        SCOPED_TRACE(c.program.alphaChannel);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The qualified call runs the base class's Begin, and the test then binds the picture to
        // unit 0 and the mask to unit 1 itself.
        c.program.shShader2D::Begin();
        glBindTextureUnit(0, picture);
        glBindTextureUnit(1, alpha);
        c.program.DrawQuad();
        glBindTextureUnit(1, 0);
        c.program.End();
        EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 0, 255, 0, c.alpha);
    }
    const GLuint textures[] = {picture, alpha};
    glDeleteTextures(2, textures);
}

TEST_F(ImageProgramsGl, TheThreeDProgramDrawsItsQuadWithTheBufferCameraAndItsColours) {
    shImage3d& image = GetImage3d();
    image.Init();
    image.Init(); // as a Begin after a failed build does: the names are bound once
    ASSERT_NE(image.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_EQ(glGetAttribLocation(image.GetProgram(), "vsPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(image.GetProgram(), "vsTexCoord"), 1);

    TestTarget target(16, 16);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderBuffer camera; // an identity camera: positions are clip coordinates
    RenderBuffer::Current = &camera;
    const GLuint picture = OneTexel({255, 255, 0, 255});
    // Two triangles over the whole clip square, five floats a vertex: position x, y, z, then
    // texture u, v. Attribute 0 reads three floats at offset 0 and attribute 1 two floats at
    // offset 12, matching the locations checked above.
    const float quad[30] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1,
                            -1, -1, 0, 0, 0, 1, 1,  0, 1, 1, -1, 1, 0, 0, 1};
    GLuint buffer = 0, vertexArray = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, sizeof quad, quad, GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, buffer, 0, 5 * sizeof(float));
    for (GLuint attribute : {0u, 1u}) {
        glEnableVertexArrayAttrib(vertexArray, attribute);
        glVertexArrayAttribFormat(vertexArray, attribute, attribute ? 2 : 3, GL_FLOAT, GL_FALSE,
                                  attribute ? 3 * sizeof(float) : 0);
        glVertexArrayAttribBinding(vertexArray, attribute, 0);
    }
    // The texel (255, 255, 0, 255) is multiplied first and added to afterwards: green 255 * 0.5 is
    // about 128, and blue 0 + 0.25 * 255 is about 64.
    image.mulColor.value = {1, 0.5f, 1, 1};
    image.addColor.value = {0, 0, 0.25f, 0};
    image.Begin();
    glBindTextureUnit(0, picture);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glBindTextureUnit(0, 0);
    image.End();
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 255, 128, 64, 255);

    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &picture);
    RenderBuffer::Current = nullptr;
}
