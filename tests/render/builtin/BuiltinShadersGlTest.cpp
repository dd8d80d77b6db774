/*
 * Runs the built-in shader programs on a real GL context and checks the pixels, depths and GL
 * state they leave behind. The picture tests clear a small target, set the program's uniforms,
 * draw between Begin and End and read single pixels back; the others follow the shared vertex
 * object, the release of a current program and the editor grid. The programs, the current and
 * default render buffers, the grid switch and the clear values are global, so the fixture resets
 * them after each test.
 */
#include "nimbar/render/builtin/BuiltinShaders.h"

#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/shBufferStencil.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/builtin/shDisplayAlpha2D.h"
#include "nimbar/render/builtin/shDisplayDepth2D.h"
#include "nimbar/render/builtin/shDisplaySpeed2D.h"
#include "nimbar/render/builtin/shDisplayStencil2D.h"
#include "nimbar/render/builtin/shDrawCircle2D.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "nimbar/render/builtin/shSimpleDepthShader.h"
#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A nearest-filtered 2D texture of `width` x 1 texels.
GLuint RowTexture(GLenum internalFormat, int width, GLenum format, GLenum type, const void* texels) {
    // The caller owns the returned name and has to delete it. Nearest filtering keeps a pixel from
    // mixing in the neighbouring texel, which matters for the velocity row, where each texel holds
    // a case of its own.
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, internalFormat, width, 1);
    glTextureSubImage2D(texture, 0, 0, 0, width, 1, format, type, texels);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

void ClearTo(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ShowTexture(shShader2D& view, GLuint texture) {
    // Expects the program's output to go to whatever framebuffer is bound, so the target has to be
    // bound before the call.
    view.BeginTextured(texture, {1, 1});
    view.DrawQuad();
    view.End();
}

class BuiltinShadersGl : public testing::Test {
protected:
    void TearDown() override {
        // The pointer goes first, so that it cannot still name a buffer once that buffer is
        // released.
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        SetEditorGrid(false);
        ReleaseBuiltinShaders();
        // The depth and stencil cases clear to values of their own.
        glClearDepth(1.0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
};

} // namespace

TEST_F(BuiltinShadersGl, RectanglesTakeTheFillColourThroughAddMultiplyAndClamp) {
    TestTarget target(64, 64);
    struct Case {
        const char* what;
        glm::vec4 fill, add, mul;
        std::array<int, 4> expected;
    };
    // The expected colour is (fill + add) x mul, clamped to 0..1. The fourth row fixes the order:
    // (0.5 + 0.5) x 0.5 = 0.5 gives 128, whereas multiplying first would give 0.5 x 0.5 + 0.5 =
    // 0.75, or 191.
    for (const Case& c : std::initializer_list<Case>{
             {"fill", {1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {255, 0, 0, 255}},
             {"added", {0, 1, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {0, 255, 255, 255}},
             {"multiplied", {1, 1, 1, 1}, {0, 0, 0, 0}, {0.5f, 0.25f, 1, 1}, {128, 64, 255, 255}},
             {"added before multiplied", {0.5f, 0, 0, 1}, {0.5f, 0, 0, 0}, {0.5f, 1, 1, 1}, {128, 0, 0, 255}},
             {"clamped to 0..1", {2, -1, 0.5f, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}, {255, 0, 128, 255}},
         }) {
        SCOPED_TRACE(c.what);
        ClearTo(0, 0, 0, 0);
        shDrawRect2D& rect = GetDrawRect2D();
        rect.BeginColor(c.fill);
        rect.addColor = c.add;
        rect.mulColor = c.mul;
        // The program is already running, so the new values are sent by hand; glUniform4fv writes
        // to the current program and therefore has to stand between BeginColor and End. Each row
        // sends both colours, so nothing carries over from the row before.
        glUniform4fv(rect.addColorLocation, 1, &c.add.x);
        glUniform4fv(rect.mulColorLocation, 1, &c.mul.x);
        // Anchored to the top left, the rectangle starts at x = 0.5 x 64 = 32 and reaches from the
        // top edge halfway down. Pixel rows count from the bottom, so it covers 32 to 63 on both
        // axes.
        rect.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0.5f, 0.0f, 0.5f, 0.5f);
        rect.End();
        EXPECT_PIXEL_NEAR(target.Pixel(48, 48), c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
        EXPECT_PIXEL_NEAR(target.Pixel(16, 48), 0, 0, 0, 0) << "left of the rectangle";
        EXPECT_PIXEL_NEAR(target.Pixel(48, 16), 0, 0, 0, 0) << "below the rectangle";
    }
}

TEST_F(BuiltinShadersGl, TheRingShowsItsArcInTheFillColourOverTheBackColour) {
    TestTarget target(128, 64); // circular all the same; outer radius 32 pixels
    ClearTo(0, 0, 0, 0);
    shDrawCircle2D& ring = GetDrawCircle2D();
    // These values are set before Begin and have no Upload call of their own, unlike those of the
    // depth cube test, which are changed after Begin.
    ring.fillColor.value = {1, 0, 0, 1};
    ring.backColor.value = {0, 0, 1, 1};
    ring.startEndRadius.value = {-0.5f, 0.5f, 0.2f}; // the right-hand half; inner radius 0.8
    ring.Begin();
    ring.DrawQuad();
    ring.End();
    struct Point {
        const char* what;
        int x, y;
        std::array<int, 4> expected;
    };
    // The centre is (64, 32) and the ring lies between 0.8 x 32 = 25.6 and 32 pixels from it. The
    // point (93, 32) is 29 pixels out and (84, 52) about 28, both on the ring; (104, 32) is 40
    // pixels out and misses it.
    for (const Point& p : std::initializer_list<Point>{
             {"right", 93, 32, {255, 0, 0, 255}},
             {"upper right", 84, 52, {255, 0, 0, 255}},
             {"left", 34, 32, {0, 0, 255, 255}},
             {"lower left", 43, 11, {0, 0, 255, 255}},
             {"inside the ring", 64, 32, {0, 0, 0, 0}},
             {"outside the ring", 104, 32, {0, 0, 0, 0}},
         }) {
        SCOPED_TRACE(p.what);
        EXPECT_PIXEL_NEAR(target.Pixel(p.x, p.y), p.expected[0], p.expected[1], p.expected[2], p.expected[3]);
    }
}

TEST_F(BuiltinShadersGl, TheDebugViewsShowTheirPartOfATexture) {
    TestTarget target(64, 64);
    const uint8_t colour[4] = {10, 20, 30, 128};
    const GLuint rgba = RowTexture(GL_RGBA8, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour);
    // Velocities: left, right at half the maximum, down beyond the maximum, at rest.
    const float velocities[16] = {-1000, 0, 0, 0, 500, 0, 0, 0, 0, 2000, 0, 0, 0, 0, 0, 0};
    const GLuint speed = RowTexture(GL_RGBA32F, 4, GL_RGBA, GL_FLOAT, velocities);
    struct Case {
        const char* what;
        shShader2D& view;
        GLuint texture;
        int x;
        std::array<int, 4> expected;
    };
    // The four velocity texels are stretched over 64 pixels, 16 each, so x = 8, 24, 40 and 56 fall
    // near their middles. A speed of 1000 gives full colour: 500 shows as 128, and 2000 is held at
    // 255.
    for (const Case& c : std::initializer_list<Case>{
             {"alpha as grey", GetDisplayAlpha2D(), rgba, 32, {128, 128, 128, 255}},
             {"stencil content opaque", GetDisplayStencil2D(), rgba, 32, {10, 20, 30, 255}},
             {"leftwards in red", GetDisplaySpeed2D(), speed, 8, {255, 0, 0, 255}},
             {"rightwards in cyan", GetDisplaySpeed2D(), speed, 24, {0, 128, 128, 255}},
             {"upwards in magenta, clamped", GetDisplaySpeed2D(), speed, 40, {255, 0, 255, 255}},
             {"at rest in black", GetDisplaySpeed2D(), speed, 56, {0, 0, 0, 255}},
         }) {
        SCOPED_TRACE(c.what);
        // White matches none of the expected colours, so a view that draws nothing fails, even in
        // the row that expects black.
        ClearTo(1, 1, 1, 1);
        ShowTexture(c.view, c.texture);
        EXPECT_PIXEL_NEAR(target.Pixel(c.x, 32), c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }
    const GLuint textures[] = {rgba, speed};
    glDeleteTextures(2, textures);
}

TEST_F(BuiltinShadersGl, TheDepthViewSpreadsTheDepthsNearOne) {
    Framebuffer depth;
    depth.Create("DepthView", 16, 16, 0x3);
    struct Case {
        float depth;
        int grey;
    };
    // The view is far from linear: 0.99 shows as 0.366 x 255, about grey 93, and 0.5 is already
    // black. The last hundredth of the depth range thus takes up well over half of the greys.
    for (const Case& c : {Case{1.0f, 255}, Case{0.99f, Level(0.366f)}, Case{0.5f, 0}}) {
        SCOPED_TRACE(c.depth);
        Framebuffer::SavedBinding saved;
        depth.Bind(saved, 0, {1, 1});
        // glClear leaves the depth buffer alone while depth writes are masked off, so the mask is
        // opened first.
        glDepthMask(GL_TRUE);
        glClearDepth(c.depth);
        glClear(GL_DEPTH_BUFFER_BIT);
        depth.Unbind(saved);
        // Made only after Unbind has put the earlier binding back, so that the view draws into
        // this target and not into the framebuffer whose depth it is sampling.
        TestTarget target(64, 64);
        ShowTexture(GetDisplayDepth2D(), depth.GetDepthTexture());
        EXPECT_PIXEL_NEAR(target.Pixel(32, 32), c.grey, c.grey, c.grey, 255);
    }
}

TEST_F(BuiltinShadersGl, TheStencilRangePassKeepsWhatLiesInItsRanges) {
    // The current buffer: left half (0.75, 0.25, 0) at depth 0.3, right half
    // (0.25, 0.75, 0) at depth 0.7. The pass draws into a target of its own here.
    RenderBuffer source;
    source.Create("Source", 64, 64, 0, 0x7);
    // The pass takes its colour and depth from the current buffer, so the source stays current
    // while every case draws elsewhere.
    RenderBuffer::Bind(&source);
    glEnable(GL_SCISSOR_TEST);
    for (const auto& [x, color, depth] : {std::tuple{0, glm::vec4(0.75f, 0.25f, 0, 1), 0.3},
                                          std::tuple{32, glm::vec4(0.25f, 0.75f, 0, 1), 0.7}}) {
        // glClear respects the scissor rectangle, so each turn fills only its own 32-pixel half.
        glScissor(x, 0, 32, 64);
        glClearColor(color.r, color.g, color.b, color.a);
        glClearDepth(depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Left on, the last rectangle would cut the left half off every draw below.
    glDisable(GL_SCISSOR_TEST);

    struct Case {
        const char* what;
        glm::vec4 colorMin, colorMax;
        float depthMin, depthMax;
        bool left, right;
    };
    // A range is off when its minimum lies above its maximum, hence 1 to 0 for the components a
    // row does not test. Red from 0.5 to 1 keeps the left half with 0.75 and drops the right half
    // with 0.25.
    for (const Case& c : std::initializer_list<Case>{
             {"every test off", {1, 1, 1, 1}, {0, 0, 0, 0}, 1, 0, true, true},
             {"red from 0.5", {0.5f, 1, 1, 1}, {1, 0, 0, 0}, 1, 0, true, false},
             {"green up to 0.5", {1, 0, 1, 1}, {0, 0.5f, 0, 0}, 1, 0, true, false},
             {"depth up to 0.5", {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0.5f, true, false},
             {"depth from 0.5", {1, 1, 1, 1}, {0, 0, 0, 0}, 0.5f, 1, false, true},
         }) {
        SCOPED_TRACE(c.what);
        TestTarget target(64, 64);
        ClearTo(0, 0, 0, 0);
        shBufferStencil& pass = GetBufferStencil();
        pass.colorMin.value = c.colorMin;
        pass.colorMax.value = c.colorMax;
        pass.depthMin.value = c.depthMin;
        pass.depthMax.value = c.depthMax;
        pass.Begin();
        pass.DrawQuad();
        pass.End();
        // The target was cleared to alpha 0, so any alpha shows that the pass kept the pixel. A
        // kept pixel also has to carry the source's colour, which is checked on the left.
        EXPECT_EQ(target.Pixel(16, 32)[3] > 0, c.left);
        EXPECT_EQ(target.Pixel(48, 32)[3] > 0, c.right);
        if (c.left) {
            EXPECT_PIXEL_NEAR(target.Pixel(16, 32), Level(0.75f), Level(0.25f), 0, 255);
        }
    }
    // The source is a local and dies when the test body returns, before TearDown runs, so the
    // pointer is cleared here.
    RenderBuffer::Current = nullptr;
}

TEST_F(BuiltinShadersGl, TheDepthCubePassWritesEveryFaceThroughItsOwnMatrix) {
    constexpr int kSide = 16;
    GLuint cube = 0, framebuffer = 0;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &cube);
    glTextureStorage2D(cube, 1, GL_DEPTH_COMPONENT24, kSide, kSide);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, cube, 0); // all six faces, layered
    // There is no colour attachment, so colour output is switched off and only depth is written.
    glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kSide, kSide);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);

    const uint8_t opaque[4] = {255, 255, 255, 255};
    const GLuint albedo = RowTexture(GL_RGBA8, 1, GL_RGBA, GL_UNSIGNED_BYTE, opaque);
    glBindTextureUnit(0, albedo);
    // A quad over the whole clip space at z = 0, the light 2 units behind it.
    const float quad[18] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    GLuint buffer = 0, vertexArray = 0;
    glCreateBuffers(1, &buffer);
    // The 18 floats are six vertices of three floats, 12 bytes apart. Attribute 0 reads from
    // binding 0 by default, so no call is needed to connect the two.
    glNamedBufferData(buffer, sizeof quad, quad, GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, buffer, 0, 3 * sizeof(float));
    glEnableVertexArrayAttrib(vertexArray, 0);
    glVertexArrayAttribFormat(vertexArray, 0, 3, GL_FLOAT, GL_FALSE, 0);

    shSimpleDepthShader& depth = GetSimpleDepthShader();
    // Begin makes the program current; the Upload calls and glUniformMatrix4fv below write to the
    // current program and so have to follow it.
    depth.Begin();
    depth.lightPos.value = {0, 0, -2};
    depth.lightPos.Upload();
    depth.farPlane.value = 10.0f;
    depth.farPlane.Upload();
    depth.SetModelMatrix(glm::mat4(1.0f));
    for (int face = 0; face < 6; ++face) {
        // Face 1 sees the quad squeezed into its left half; the others see it whole.
        const glm::mat4 m = face == 1 ? glm::translate(glm::mat4(1.0f), {-0.5f, 0, 0}) *
                                            glm::scale(glm::mat4(1.0f), {0.5f, 1, 1})
                                      : glm::mat4(1.0f);
        const std::string name = "shadowMatrices[" + std::to_string(face) + "]";
        glUniformMatrix4fv(glGetUniformLocation(depth.GetProgram(), name.c_str()), 1, GL_FALSE, &m[0][0]);
    }
    glBindVertexArray(vertexArray);
    // One draw of six vertices has to reach all six faces, each through the matrix uploaded for
    // it.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    depth.End();
    ASSERT_NE(depth.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_GE(depth.positionAttribute, 0);

    auto faceDepth = [&](int face, int x, int y) { return ReadTexelDepth(cube, x, y, face); };
    // At the centre the quad is 2 units from the light: 2 / 10.
    EXPECT_NEAR(faceDepth(0, kSide / 2, kSide / 2), 0.2f, 0.01f);
    EXPECT_NEAR(faceDepth(5, kSide / 2, kSide / 2), 0.2f, 0.01f);
    EXPECT_LT(faceDepth(1, 2, kSide / 2), 1.0f) << "the left half of face 1 is covered";
    // Column 14 lies outside the squeezed quad, so it still holds the cleared depth of 1 exactly.
    EXPECT_FLOAT_EQ(faceDepth(1, kSide - 2, kSide / 2), 1.0f) << "its right half is not";

    glBindTextureUnit(0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &framebuffer);
    const GLuint textures[] = {cube, albedo};
    glDeleteTextures(2, textures);
}

TEST_F(BuiltinShadersGl, EveryTwoDBuiltinButTheStencilPassSharesOneVertexObject) {
    CreateBuiltinShaders();
    const std::vector<shShader2D*> sharing = {&GetCopyColor2D(),     &GetDisplayAlpha2D(), &GetDisplayDepth2D(),
                                              &GetDisplaySpeed2D(),  &GetDisplayStencil2D(), &GetDrawCircle2D(),
                                              &GetDrawRect2D()};
    const uint32_t shared = GetCopyColor2D().GetStage(SHADER_ID_Vertex).object;
    // Without this check seven vertex stages that all failed to build would compare equal at 0 and
    // pass as shared.
    ASSERT_NE(shared, 0u);
    for (shShader2D* program : sharing) {
        EXPECT_NE(program->GetProgram(), 0u);
        EXPECT_EQ(program->GetStage(SHADER_ID_Vertex).object, shared);
        EXPECT_EQ(program->GetStage(SHADER_ID_Vertex).path, shShader2D::kVertexName);
    }
    EXPECT_NE(GetBufferStencil().GetStage(SHADER_ID_Vertex).object, shared);
    for (shShader* program : GetBuiltinShaders()) EXPECT_NE(program->GetProgram(), 0u) << shShader::GetErrorText();
}

TEST_F(BuiltinShadersGl, ReleasingWhileTheRectangleProgramIsCurrentEndsItFirst) {
    TestTarget target(64, 64);
    CreateBuiltinShaders();
    // Blending is switched on so that Begin has something to change: Begin turns it off, and the
    // End that the release triggers has to turn it on again.
    glEnable(GL_BLEND);
    GetDrawRect2D().Begin();
    ASSERT_EQ(shShader::GetCurrent(), &GetDrawRect2D());
    ASSERT_FALSE(glIsEnabled(GL_BLEND));
    ReleaseBuiltinShaders();
    EXPECT_EQ(shShader::GetCurrent(), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "its End gave blending back";
    for (shShader* program : GetBuiltinShaders()) EXPECT_EQ(program->GetProgram(), 0u);
    glDisable(GL_BLEND);
}

TEST_F(BuiltinShadersGl, TheGridDrawsTheGroundOnlyWhileItsSwitchIsOn) {
    // The format is set before CreateDefault, so that the default buffer is created with it.
    RenderBuffer::SetDefaultFormat(0, 0x400);
    RenderBuffer::CreateDefault(64, 64);
    RenderCamera& camera = RenderBuffer::Default.camera;
    camera.position = {0.0f, 2.0f, 0.0f};
    camera.eulerAngles = {-0.6f, 0.0f, 0.0f}; // looking down at the ground ahead
    const GLuint picture = RenderBuffer::Default.framebuffer.GetFramebufferId();
    auto pixel = [&](int x, int y) { return ReadPixel(picture, x, y); };

    // BeginFrame draws the grid, so the same pixel is read after a frame with the switch off and
    // again after one with it on. The reads come before EndFrame and go straight to the default
    // buffer's framebuffer.
    RenderBuffer::BeginFrame(0.0f, false);
    EXPECT_PIXEL_NEAR(pixel(32, 8), 0, 0, 0, 255) << "switch off: nothing";
    SetEditorGrid(true);
    RenderBuffer::BeginFrame(0.0f, false);
    // The z axis runs up the middle of the picture in its blue.
    const std::array<uint8_t, 4> axis = pixel(32, 8);
    EXPECT_GT(axis[2], 10) << int(axis[0]) << "," << int(axis[1]) << "," << int(axis[2]);
    // The blue channel must beat red as well, since a grey grid line alone would also raise it
    // above 10.
    EXPECT_GT(axis[2], axis[0]);
    EXPECT_PIXEL_NEAR(pixel(32, 63), 0, 0, 0, 255) << "faded out far away";
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the grid leaves blending on";
    RenderBuffer::EndFrame(0);
}
