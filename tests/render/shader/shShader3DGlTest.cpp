#include "nimbar/render/shader/shShader3D.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/gl/VertexArray.h"
#include "nimbar/render/gl/VertexBuffer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kColorFragment = "shader/test/3d/color.fs"; // paints uColor

// The full-screen quad at attribute 0, which the 3D vertex stage reads as (x, y, 0, 1).
std::unique_ptr<VertexArray> MakeQuad() {
    auto buffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    buffer->UploadQuad();
    buffer->AddAttribute(0);
    buffer->AddAttribute(1);
    auto quad = std::make_unique<VertexArray>();
    quad->AddBuffer(std::move(buffer));
    quad->Build();
    return quad;
}

// A render buffer of the test's own made current (without binding its framebuffer).
class Shader3D : public testing::Test {
protected:
    void SetUp() override { RenderBuffer::Current = &buffer; }
    void TearDown() override {
        RenderBuffer::Current = saved;
        quad->Release();
    }
    void DrawColor(shShader3D& program, float r, float g, float b) {
        glUniform4f(glGetUniformLocation(program.GetProgram(), "uColor"), r, g, b, 1.0f);
        quad->DrawTriangles(6);
    }

    RenderBuffer* saved = RenderBuffer::Current;
    RenderBuffer buffer;
    TestTarget target{64, 64};
    std::unique_ptr<VertexArray> quad = MakeQuad();
};

} // namespace

TEST_F(Shader3D, TakesItsMvpFromTheCurrentRenderBuffer) {
    buffer.camera.mvp = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shShader3D program;
    LoadTestStage(program, SHADER_ID_Fragment, kColorFragment);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0); // the pass tests depth: the quads at z 0 lie in front of the cleared depth
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program.Begin();
    EXPECT_EQ(program.mvp, buffer.camera.mvp);
    DrawColor(program, 1, 0, 0);
    // A new model matrix between draws reaches the program through UpdateDrawUniforms.
    buffer.camera.mvp = glm::translate(glm::mat4(1.0f), glm::vec3(0.75f, 0.75f, 0.0f)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(0.25f));
    program.UpdateDrawUniforms();
    DrawColor(program, 0, 1, 0);
    program.End();
    EXPECT_EQ(program.GetKind(), ShaderKind_3D);
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 255, 0, 0, 255); // the half-size quad
    EXPECT_PIXEL_NEAR(target.Pixel(4, 4), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(60, 60), 0, 255, 0, 255); // the small quad in the upper-right corner
}

TEST_F(Shader3D, DepthTestIsOnDuringThePassAndOffAtEnd) {
    shShader3D program;
    LoadTestStage(program, SHADER_ID_Fragment, kColorFragment);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    buffer.camera.mvp = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -0.5f));
    program.Begin();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    DrawColor(program, 1, 0, 0); // near
    buffer.camera.mvp = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.5f));
    program.UpdateDrawUniforms();
    DrawColor(program, 0, 1, 0); // far: hidden behind the first
    program.End();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 255, 0, 0, 255);
}

TEST_F(Shader3D, ADrawUpdateKeepsTheRenderBuffersMvpOverAStoredOne) {
    // A program of an effect: "MVP" appears among its uniforms with a stored value of zeros.
    ValueBufferOwner values;
    shShader3D program;
    values.Attach(program);
    program.SetStageSource(SHADER_ID_Vertex, "SHADER_HEADER\nlayout(location = 0) in vec4 position;\nuniform mat4 MVP;\n"
                                             "void main() { gl_Position = MVP * position; }\n", "mvp.vs");
    LoadTestStage(program, SHADER_ID_Fragment, kColorFragment);
    ASSERT_TRUE(program.Compile());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    buffer.camera.mvp = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    program.Begin();
    program.UpdateDrawUniforms();
    DrawColor(program, 1, 0, 0);
    program.End();
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(4, 4), 0, 0, 0, 255);
}
