/*
 * Checks the bookkeeping of VertexBuffer and the life cycle of VertexArray against real GL
 * objects. A buffer has to be uploaded before it gets attributes, and a vertex array takes
 * ownership of its buffers, is built from them and can be filled again after a release.
 */
#include "nimbar/render/gl/VertexArray.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "nimbar/render/gl/VertexBuffer.h"
#include "nimbar/render/shader/shShader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kPositionVertex = "shader/test/buffers/position.vs"; // attribute 0 only
constexpr const char* kRedFragment = "shader/test/buffers/red.fs";

// The order matters: an attribute added before the upload is ignored, and an upload drops the
// attributes already there.
std::unique_ptr<VertexBuffer> QuadBuffer() {
    auto buffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    buffer->UploadQuad();
    buffer->AddAttribute(0);
    buffer->AddAttribute(1);
    return buffer;
}

} // namespace

TEST(ShaderGlBuffers, AttributesSetTheStrideAndTheVertexCount) {
    VertexBuffer buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    buffer.AddAttribute(0);
    EXPECT_TRUE(buffer.GetAttributes().empty()) << "no GL buffer yet: nothing added";
    buffer.UploadQuad();
    EXPECT_EQ(buffer.GetSize(), 24u);
    buffer.AddAttribute(0);
    EXPECT_EQ(buffer.GetStride(), 8u);
    // The quad's 24 floats take 96 bytes. One 8-byte attribute makes that 96 / 8 = 12 vertices;
    // the second raises the stride to 16 and leaves 96 / 16 = 6, two triangles.
    EXPECT_EQ(buffer.GetVertexCount(), 12u);
    buffer.AddAttribute(1);
    EXPECT_EQ(buffer.GetStride(), 16u);
    EXPECT_EQ(buffer.GetVertexCount(), 6u);
    EXPECT_EQ(buffer.GetAttributes()[1].offset, 8u);
    const uint32_t first = buffer.GetName();
    buffer.UploadQuad();
    EXPECT_TRUE(buffer.GetAttributes().empty()) << "a new upload starts without attributes";
    EXPECT_EQ(buffer.GetStride(), 0u);
    // A second upload replaces the GL buffer instead of refilling it, so a name kept from before
    // is no longer valid.
    EXPECT_FALSE(glIsBuffer(first));
    buffer.Release();
    EXPECT_EQ(buffer.GetName(), 0u);
}

TEST(ShaderGlBuffers, AReleasedVertexArrayTakesNewBuffersAndDraws) {
    TestTarget target(64, 64);
    shShader program;
    LoadTestStage(program, SHADER_ID_Vertex, kPositionVertex);
    LoadTestStage(program, SHADER_ID_Fragment, kRedFragment);
    VertexArray array;
    auto drawRed = [&] {
        // Clearing to black on each call makes a red pixel proof of this draw and not of an
        // earlier one.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        program.Begin();
        array.DrawTriangles(6);
        program.End();
        return target.Pixel(32, 32);
    };

    array.AddBuffer(QuadBuffer());
    array.Build();
    EXPECT_PIXEL_NEAR(drawRed(), 255, 0, 0, 255);

    // The names are noted first, because after Release the array no longer gives access to the
    // buffer.
    const uint32_t vao = array.GetName(), buffer = array.GetVertexBuffer(0)->GetName();
    array.Release(); // there is no index buffer to release
    EXPECT_EQ(array.GetName(), 0u);
    EXPECT_EQ(array.GetBufferCount(), 0u);
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_PIXEL_NEAR(drawRed(), 0, 0, 0, 255) << "nothing left to draw";

    array.AddBuffer(QuadBuffer());
    array.Build();
    EXPECT_PIXEL_NEAR(drawRed(), 255, 0, 0, 255);
    array.Release();
}
