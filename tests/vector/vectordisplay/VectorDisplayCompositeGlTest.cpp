// The offscreen brackets: glow, the composite by "Export Color", imports and
// exports, and the GL state the caller gets back.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/render/target/StencilWrite.h"
#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using VectorDisplayGl = VectorGlFixture;

const glm::vec4 kBack{0.5f, 0.25f, 0.0f, 1.0f};

// A triangle over the left half (x < 0), its own colour as fill, at z = 0 (window depth 0.5).
void AddLeftHalf(VectorDisplay& d, glm::vec3 color) {
    const int32_t flags = PTF_COLOR_BACK | PTF_TRIANGLE_DISCARDLINE;
    d.AddQuad(Point(-1, -1, 0, color, 0.05f, flags), Point(0, -1, 0, color, 0.05f, flags),
              Point(0, 1, 0, color, 0.05f, flags), Point(-1, 1, 0, color, 0.05f, flags));
}

} // namespace

TEST_F(VectorDisplayGl, GlowPassesFollowTheBrightness) {
    struct Case {
        float brightness;
        int passes;
    };
    for (const Case& c : std::initializer_list<Case>{{0.0f, 0}, {0.01f, 1}, {1.0f, 8}}) {
        SCOPED_TRACE(c.brightness);
        VectorDisplay& d = MakeDisplay();
        d.params.colorBrightness = c.brightness;
        d.params.lightColor = glm::vec3(1.0f);
        Fill({0, 0, 0, 0});
        AddLeftHalf(d, {0.5f, 0.5f, 0.5f});
        Render();
        EXPECT_EQ(d.GetGlowPassCount(), c.passes);
        // Beside the left half: dark without glow, lit by the blur with it.
        const int beside = Read(36, 32)[0];
        if (c.passes == 0) EXPECT_EQ(beside, 0);
        else EXPECT_GT(beside, 0);
        if (c.passes == 8) {
            // The last pass wrote the second glow target.
            EXPECT_GT(ReadPixel(d.GetGlowFramebuffer(1)->GetFramebufferId(), 5, 10)[0], 0);
        }
    }
}

TEST_F(VectorDisplayGl, ExportColorLaysThePictureOntoTheTarget) {
    struct Case {
        int mode;
        glm::vec4 inside, outside;
    };
    // The picture: (0.25, 0.5, 1) on the left, transparent black elsewhere; the target: kBack.
    for (const Case& c : std::initializer_list<Case>{
             {ExportColor_Copy, {0.25f, 0.5f, 1.0f, 1.0f}, {0, 0, 0, 0}},
             {ExportColor_Add, {0.75f, 0.75f, 1.0f, 1.0f}, kBack},
             {ExportColor_Max, {0.5f, 0.5f, 1.0f, 1.0f}, kBack},
             {ExportColor_Alpha, {0.25f, 0.5f, 1.0f, 1.0f}, kBack},
             {9, {0.75f, 0.75f, 1.0f, 1.0f}, kBack}}) { // outside the enumeration: Add
        SCOPED_TRACE(c.mode);
        VectorDisplay& d = MakeDisplay();
        d.params.exportColor = c.mode;
        d.params.lightColor = glm::vec3(1.0f);
        target->Bind();
        Fill(kBack);
        AddLeftHalf(d, {0.25f, 0.5f, 1.0f});
        d.Render(nullptr, false);
        ExpectColor(ReadColor(target->Framebuffer(), 16, 32), c.inside);
        ExpectColor(ReadColor(target->Framebuffer(), 48, 32), c.outside);
    }
}

TEST_F(VectorDisplayGl, ImportsCopyTheTargetInAndExportDepthCopiesItBack) {
    struct Case {
        const char* name;
        int importColor, importDepth;
        glm::vec4 left, right; // after an export by Copy
    };
    // The target holds kBack at depth 0.25; the triangle lies at depth 0.5, behind it.
    for (const Case& c : std::initializer_list<Case>{
             {"no import", 0, 0, {0, 1, 0, 1}, {0, 0, 0, 0}},
             {"colour", 1, 0, {0, 1, 0, 1}, kBack},
             {"depth: the triangle is hidden", 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
             {"both, nothing cleared", 1, 1, kBack, kBack}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay& d = MakeDisplay();
        d.params.exportColor = ExportColor_Copy;
        d.params.exportDepth = VectorImport_Copy;
        d.params.importColor = c.importColor;
        d.params.importDepth = c.importDepth;
        d.params.lightColor = glm::vec3(1.0f);
        target->Bind();
        Fill(kBack, 0.25f);
        AddLeftHalf(d, {0, 1, 0});
        d.Render(nullptr, false);
        ExpectColor(ReadColor(target->Framebuffer(), 16, 32), c.left);
        ExpectColor(ReadColor(target->Framebuffer(), 48, 32), c.right);
        const float leftDepth = c.importDepth ? 0.25f : 0.5f;
        EXPECT_NEAR(ReadDepth(target->Framebuffer(), 16, 32), leftDepth, 0.001f);
        EXPECT_NEAR(ReadDepth(target->Framebuffer(), 48, 32), c.importDepth ? 0.25f : 1.0f, 0.001f);
    }
}

TEST_F(VectorDisplayGl, ASmallerViewportUsesTheLowerLeftOfTheDisplay) {
    VectorDisplay& d = MakeDisplay(128, 128);
    d.params.lightColor = glm::vec3(1.0f);
    d.AddQuad(Point(0, -1, 0, {1, 1, 1}, 0.05f, 36), Point(1, -1, 0, {1, 1, 1}, 0.05f, 36),
              Point(1, 1, 0, {1, 1, 1}, 0.05f, 36), Point(0, 1, 0, {1, 1, 1}, 0.05f, 36));
    Render(); // the target's viewport: 64 x 64
    EXPECT_EQ(d.GetUsedSize(), glm::vec2(64.0f, 64.0f));
    EXPECT_PIXEL_NEAR(Read(48, 32), 255, 255, 255, 255);
    EXPECT_PIXEL_NEAR(Read(16, 32), 0, 0, 0, 0);
    const GLuint offscreen = d.GetOffscreen().GetFramebufferId();
    EXPECT_EQ(ReadPixel(offscreen, 48, 32)[0], 255);
    EXPECT_EQ(ReadPixel(offscreen, 100, 32)[0], 0);
    EXPECT_EQ(ReadPixel(offscreen, 48, 100)[0], 0);
}

TEST_F(VectorDisplayGl, TheCallerGetsItsFramebufferViewportAndStencilTestBack) {
    VectorDisplay& d = MakeDisplay();
    d.params.colorBrightness = 1.0f;
    for (const bool stencilTest : {false, true}) {
        SCOPED_TRACE(stencilTest);
        target->Bind();
        glViewport(4, 6, 40, 30);
        if (stencilTest) glEnable(GL_STENCIL_TEST);
        d.AddDot(Point(0, 0));
        d.Render(nullptr, false);
        EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target->Framebuffer()));
        EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{4, 6, 40, 30}));
        EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST) == GL_TRUE, stencilTest);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        glDisable(GL_STENCIL_TEST);
    }
}

TEST_F(VectorDisplayGl, TheBracketsDrawAnEffectIntoTheOffscreenTargetAndBack) {
    VectorDisplay& d = MakeDisplay();
    target->Bind();
    Fill(kBack);
    glEnable(GL_STENCIL_TEST);
    const GLuint caller = d.BeginOffscreen(true);
    EXPECT_EQ(caller, target->Framebuffer());
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(d.GetOffscreen().GetFramebufferId()));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    Fill({0, 0, 1, 1}); // what an image effect would draw
    d.EndOffscreen(caller);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
    ExpectColor(ReadColor(target->Framebuffer(), 10, 10), {0.5f, 0.25f, 1.0f, 1.0f}); // added
}

TEST_F(VectorDisplayGl, ARenderWhileStencilWritingIsOnStillClearsTheDepth) {
    VectorDisplay& d = MakeDisplay();
    d.params.decaySteps = 1;
    d.params.lightColor = glm::vec3(1.0f);
    // Frame 1: a triangle writes depth 0.5 over the left half.
    AddLeftHalf(d, {1, 0, 0});
    Render();
    // Frame 2: stencil writing closes the depth mask; a line behind where the triangle was.
    target->Bind();
    Fill({0, 0, 0, 0});
    SetStencilWrite(true, nullptr);
    d.AddSegment(Point(-0.8f, At(32), -0.5f, {1, 1, 1}, 0.05f), Point(-0.2f, At(32), -0.5f, {1, 1, 1}, 0.05f));
    d.Render(nullptr, false);
    SetStencilWrite(false, nullptr);
    EXPECT_GT(Read(16, 32)[0], 200); // depth 0.75: hidden by a depth left from frame 1
}
