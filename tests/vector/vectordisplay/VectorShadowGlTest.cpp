// The shadow pass: the display's triangles into a depth map from the light,
// read back by the triangle program at the next render.
#include "nimbar/vector/vectordisplay/VectorShadow.h"

#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

namespace {

using VectorDisplayGl = VectorGlFixture;

// A square of colour `color` at height z over x0..x1, y -0.8..0.8, facing +z.
void AddSquare(VectorDisplay& d, float x0, float x1, float z, glm::vec3 color) {
    const int32_t flags = PTF_COLOR_BACK | PTF_TRIANGLE_DISCARDLINE;
    d.AddQuad(Point(x0, -0.8f, z, color, 0.05f, flags), Point(x1, -0.8f, z, color, 0.05f, flags),
              Point(x1, 0.8f, z, color, 0.05f, flags), Point(x0, 0.8f, z, color, 0.05f, flags));
}

} // namespace

TEST_F(VectorDisplayGl, AShadowPassOverLinesOnlyClearsTheDepth) {
    VectorDisplay& d = MakeDisplay();
    Framebuffer shadow;
    shadow.Create("Shadow", 64, 64, FramebufferFlag_DepthOnly | FramebufferFlag_Depth);
    shadow.EnsureTargets();
    ASSERT_TRUE(shadow.IsComplete());
    Framebuffer::SavedBinding saved;
    shadow.Bind(saved, 0, {1.0f, 1.0f});
    Fill({0, 0, 0, 0}, 0.25f);
    shadow.Unbind(saved);

    d.MoveTo(-1, 0, 0);
    d.LineTo(1, 0, 0);
    d.EndStrip();
    d.AddDot(Point(0, 0.5f));
    target->Bind();
    d.RenderShadowMap(&shadow, d.params, true);
    EXPECT_EQ(d.params.shadowFramebuffer.Get(), &shadow);
    EXPECT_EQ(d.GetLightMatrix(), glm::mat4(1.0f)); // no triangles: no light view
    EXPECT_FLOAT_EQ(ReadDepth(shadow.GetFramebufferId(), 32, 32), 1.0f);
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target->Framebuffer()));
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{0, 0, kSize, kSize}));
    EXPECT_EQ(d.drawList.strips.count, 4); // the lists are the render's
}

TEST_F(VectorDisplayGl, ATriangleShadowsAnother) {
    VectorDisplay& d = MakeDisplay();
    Framebuffer shadow;
    shadow.Create("Shadow", 128, 128, FramebufferFlag_DepthOnly | FramebufferFlag_Depth);
    // The light falls along +x and down; a caster at z 0.5 over x -0.6..-0.2
    // throws its shadow onto the receiver at z 0, 0.5 further along x.
    d.params.lightDirection = {1, 0, -1};
    d.params.shadowPosDist = {0, 0, 0, 2};
    d.params.shadowBias = {0.002f, 0.0f};
    d.params.lightShadow = 1.0f;
    d.params.lightColor = glm::vec3(1.0f);
    d.params.ambientColor = glm::vec3(0.0f);
    d.params.decaySteps = 1;
    AddSquare(d, -0.9f, 0.9f, 0.0f, {0.5f, 0.5f, 0.5f});
    AddSquare(d, -0.6f, -0.2f, 0.5f, {0.0f, 0.0f, 1.0f});
    target->Bind();
    d.RenderShadowMap(&shadow, d.params, true);
    EXPECT_NE(d.GetLightMatrix(), glm::mat4(1.0f));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "culling is given back as the pass found it";
    Render();
    const int shadowed = Read(Pixel(0.1f), 32)[0];
    const int lit = Read(Pixel(0.7f), 32)[0];
    EXPECT_NEAR(lit, 128, 2);
    EXPECT_LT(shadowed, 10);
    EXPECT_GT(Read(Pixel(-0.4f), 32)[2], 200); // the caster itself
}
