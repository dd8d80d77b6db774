/*
 * Drives the one shared TextureViewer through Show and its toggle button, and reads back what it
 * draws. Show takes a texture, a title and an optional flag, and returns the GL texture to
 * display: the viewer's own picture for 2D images and render buffers, the image itself for cube
 * maps, 0 when there is nothing to display. The viewer remembers the texture and the flag until it
 * is closed, another texture is shown or the texture is destroyed, so their lifetimes matter in
 * each test.
 */
#include "nimbar/render/texture/TextureViewer.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/texture/Texture.h"
#include "render/texture/TextureTestSupport.h"
#include "render/texture/TextureTestTimeline.h"
#include "support/GlEnvironment.h"
#include "support/PanelHarness.h"

#include <gtest/gtest.h>

using texture_test::BufferEffect;
using texture_test::TwoLevelTimeline;

namespace {

// Every test leaves the viewer closed, without its framebuffer, and no image behind.
class TextureViewerGl : public testing::Test {
protected:
    // The log is shared by the whole process, and the first test counts lines in it, so lines from
    // earlier tests must be gone.
    void SetUp() override { Log::Get().Clear(); }
    // Runs after the test body's textures have been destroyed, so FreeAll takes no image away from
    // a live one.
    void TearDown() override {
        TextureViewer::Get().Close();
        TextureViewer::ReleaseGlObjects();
        TextureImage::FreeAll();
        ReleaseBuiltinShaders();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetClearValues();
    }

    static TextureViewer& Viewer() { return TextureViewer::Get(); }
};

} // namespace

TEST_F(TextureViewerGl, A2DImageIsDrawnIntoTheViewersOwnPicture) {
    uint8_t open = 0; // outlives the texture, whose end closes the viewer and clears it
    Texture texture;
    ASSERT_TRUE(texture.SetFile("img/quadrants.png"));
    // Show draws into its own framebuffer; these two values are compared afterwards to prove that
    // the caller's binding and viewport come back.
    const GLint bound = GlInteger(GL_FRAMEBUFFER_BINDING);
    const auto viewport = GlViewport();
    const GLuint picture = Viewer().Show(texture, "Quadrants", &open);
    EXPECT_EQ(picture, Viewer().GetFramebuffer().GetColorTexture());
    EXPECT_EQ(open, 1);
    EXPECT_EQ(Viewer().GetShown(), &texture);
    EXPECT_EQ(Viewer().GetTitle(), "Quadrants");
    EXPECT_TRUE(Logged("[Framebuffer] create TextureViewer 512x512\n"));
    EXPECT_EQ(TextureLevelParameter(picture, GL_TEXTURE_WIDTH), 512);
    // The file's bottom left is blue, its top right green.
    EXPECT_TRUE(PixelNear(ReadTexel(picture, 64, 64), 0, 0, 255, 255));
    // Both samples lie 64 texels in from a corner (448 = 512 - 64), well away from the middle,
    // where filtering could mix the quadrants.
    EXPECT_TRUE(PixelNear(ReadTexel(picture, 448, 448), 0, 255, 0, 255));
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), bound);
    EXPECT_EQ(GlViewport(), viewport);

    Viewer().Show(texture, "Again", &open);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "create TextureViewer"), 1) << "the framebuffer is made once";
}

TEST_F(TextureViewerGl, ARenderBufferIsDrawnAs2D) {
    TwoLevelTimeline timeline;
    BufferEffect& blur = timeline.AddBuffer(timeline.root, "Blur", 32, 16);
    Framebuffer::SavedBinding saved;
    // Bind keeps the previous binding in saved and Unbind puts it back, so the two must stay
    // paired around the fill.
    blur.buffer.framebuffer.Bind(saved, 0, {1.0f, 1.0f});
    Fill({1.0f, 0.0f, 1.0f, 1.0f});
    blur.buffer.framebuffer.Unbind(saved);

    // Declared after the timeline, so it is destroyed before the buffer it refers to.
    Texture texture;
    texture.params.referenceName = "Blur";
    texture.Resolve(&timeline.root);
    // No image is involved, so the magenta read below can only have come from the render buffer.
    ASSERT_EQ(texture.GetImageKind(), ImageKind_None);
    const GLuint picture = Viewer().Show(texture, "Blur");
    ASSERT_EQ(picture, Viewer().GetFramebuffer().GetColorTexture());
    EXPECT_TRUE(PixelNear(ReadTexel(picture, 256, 256), 255, 0, 255, 255));
    EXPECT_EQ(texture.viewerOpen, 1) << "the texture's own flag when none is given";
}

TEST_F(TextureViewerGl, ACubeMapIsShownAsItIsAndA3DImageNotAtAll) {
    Texture cube, noise, none;
    ASSERT_TRUE(cube.SetFile("img/skyR-FACE.png"));
    noise.AllocateRaw3D();
    EXPECT_EQ(Viewer().Show(cube, "Sky"), cube.GetImage()->glName);
    EXPECT_EQ(Viewer().Show(noise, "Noise"), 0u);
    EXPECT_EQ(noise.viewerOpen, 1) << "shown, with nothing to display";
    EXPECT_EQ(Viewer().Show(none, "None"), 0u);
    EXPECT_EQ(none.viewerOpen, 1);
    EXPECT_EQ(Viewer().GetShown(), &none);
}

TEST_F(TextureViewerGl, ShowingAnotherTextureOrDestroyingTheShownOneCloses) {
    Texture first;
    // The viewer lets go of both flags by the end of the inner block, so they need not outlive the
    // first texture.
    uint8_t firstOpen = 0, secondOpen = 0;
    Viewer().Show(first, "First", &firstOpen);
    {
        Texture second;
        Viewer().Show(second, "Second", &secondOpen);
        EXPECT_EQ(firstOpen, 0) << "the first caller's flag is cleared";
        EXPECT_EQ(secondOpen, 1);
    }
    EXPECT_EQ(secondOpen, 0);
    EXPECT_EQ(Viewer().GetShown(), nullptr) << "a destroyed texture is never kept";
    EXPECT_EQ(Viewer().GetTitle(), "");
}

namespace {

// Whether the frame drew any vertex in `colour` (Dear ImGui's packed form).
bool DrawsColour(const ImDrawData* data, ImU32 colour) {
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert& vertex : data->CmdLists[i]->VtxBuffer)
            if (vertex.col == colour) return true;
    return false;
}

// Packed as alpha, blue, green, red from the highest byte down: 0xFF00FFFF is opaque with no blue
// and full green and red.
constexpr ImU32 kImYellow = 0xFF00FFFF, kImBlack = 0xFF000000;

} // namespace

TEST_F(TextureViewerGl, TheToggleButtonShowsThenClosesAndIsYellowWhileShown) {
    PanelHarness ui;
    uint8_t open = 0; // outlives the texture, whose end closes the viewer and clears it
    Texture texture;
    ASSERT_TRUE(texture.SetFile("img/quadrants.png"));
    ImRect button;
    // Keeps the button's rectangle from the latest frame. One frame must run before the first
    // click, since until then there is no position to aim at.
    auto draw = [&] {
        TextureViewer::ToggleButton(texture, "Quadrants", &open);
        button = PanelHarness::LastItemRect();
    };
    auto idleFrame = [&] {
        ui.MoveMouse({-100.0f, -100.0f}); // away, so the button shows its plain colour
        ui.Frame(draw);
    };
    idleFrame();
    EXPECT_FALSE(DrawsColour(ui.GetDrawData(), kImYellow));

    ui.Click(button.GetCenter(), draw);
    EXPECT_EQ(Viewer().GetShown(), &texture);
    EXPECT_EQ(Viewer().GetTitle(), "Quadrants");
    EXPECT_EQ(open, 1);
    // The colour is checked in a new frame with the mouse away, not in the click's own frames,
    // where the button is hovered.
    idleFrame();
    EXPECT_TRUE(DrawsColour(ui.GetDrawData(), kImYellow));
    EXPECT_TRUE(DrawsColour(ui.GetDrawData(), kImBlack)) << "black text";

    ui.Click(button.GetCenter(), draw);
    EXPECT_EQ(Viewer().GetShown(), nullptr);
    EXPECT_EQ(open, 0);
    idleFrame();
    EXPECT_FALSE(DrawsColour(ui.GetDrawData(), kImYellow));
}
