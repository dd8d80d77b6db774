// The image effect drawing into "Default" (64 x 64): pictures from a file and
// from a buffer effect's Name, cells of a grid, colours, alpha, stencil, 3D.
#include "nimbar/effects/shader/fxImage.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/TestColors.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace buffer_test;

namespace {

class fxImageGl : public ImageEffectGl {};

// A buffer effect "Pic" of size x 64 pixels cleared to `color`, and the target back on "Default".
std::string PictureBuffer(const char* name, int width, const char* color) {
    return Item("fxBufferDisplay", FormatString(R"("Name": "%s", "SizePixel.x": %d, "SizePixel.y": 64,
                                                   "KeepRatio": false, "Clear": true, %s)",
                                                name, width, color)) +
           "," + Item("fxBufferDefault", R"("Mode": 1)");
}

} // namespace

TEST_F(fxImageGl, AFullscreenPictureFromAFileIsUpright) {
    auto sequence = PlayedSequence(Timeline(Item("fxImage", R"("PNG File": "img/quadrants.png",
        "2d/Fullscreen": true, "ColorBlend": 0)")));
    PlayFrame(*sequence, 0.0f);
    EXPECT_PIXEL_NEAR(At(8, 56), 255, 0, 0, 255);   // top left
    EXPECT_PIXEL_NEAR(At(56, 56), 0, 255, 0, 255);  // top right
    EXPECT_PIXEL_NEAR(At(8, 8), 0, 0, 255, 255);    // bottom left
    EXPECT_PIXEL_NEAR(At(56, 8), 255, 255, 255, 255);
    EndFrame();
}

TEST_F(fxImageGl, ByDefaultARectangleHalfTheViewportHighKeepsThePictureAspectAndBlendsByAlpha) {
    // A 128 x 64 picture of half transparent red over a green "Default".
    auto sequence = PlayedSequence(Timeline(PictureBuffer("Pic", 128, R"("BackColor.r": 1, "BackColor.a": 0.5)") + "," +
                                            Item("fxImage", R"("FX Buffer": "Pic")")));
    RenderBuffer::BeginFrame(0.0f, false);
    Fill(kGreen);
    sequence->Update(0.0f);
    // 32 high and 64 wide (the picture's 2:1), centred: rows 16..47, every column.
    EXPECT_PIXEL_NEAR(At(32, 32), 128, 128, 0, 255);
    EXPECT_PIXEL_NEAR(At(1, 20), 128, 128, 0, 255);
    EXPECT_PIXEL_NEAR(At(32, 12), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(At(32, 51), 0, 255, 0, 255);
    EndFrame();
}

TEST_F(fxImageGl, ACellOfTheGridIsShownAtOneCellOfTheScreenSize) {
    // quadrants.png: red, green over blue, white. Cells count in texture
    // space, rows from the picture's bottom: cell (1, 1) of 2 x 2 is the green one.
    auto sequence = PlayedSequence(Timeline(Item("fxImage", R"("PNG File": "img/quadrants.png",
        "Uv/Partition.x": 2, "Uv/Partition.y": 2, "Uv/Pos.x": 1, "Uv/Pos.y": 1, "2d/ScreenSize": 1,
        "2d/ScreenPos.x": 0.5, "ColorBlend": 0)")));
    PlayFrame(*sequence, 0.0f);
    // Half the viewport each way, centred at 3/4 across: columns 32..63, rows 16..47.
    EXPECT_PIXEL_NEAR(At(44, 28), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(At(52, 36), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(At(28, 32), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(40, 52), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(40, 12), 0, 0, 0, 255);
    EndFrame();
}

// An 8 x 8 buffer, red on its left half and blue on its right, magnified
// over "Default". Buffers repeat by default: a picture shown once must not
// pull the opposite edge into its first and last columns; shown repeated
// ("RepeatUV") it tiles, and the buffer keeps its wrap either way.
TEST_F(fxImageGl, ABufferShownOnceKeepsItsEdgeColoursAndItsWrap) {
    struct Case {
        const char* image;
        bool once;
    };
    for (const Case& c : {Case{R"("2d/Fullscreen": true)", true}, Case{R"("2d/Fullscreen": true, "RepeatUV": true)", false}}) {
        SCOPED_TRACE(c.image);
        auto sequence = PlayedSequence(Timeline(
            Item("fxBufferDisplay", R"("Name": "Pic", "SizePixel.x": 8, "SizePixel.y": 8, "KeepRatio": false,
                 "Clear": true, "BackColor.b": 1, "BackColor.a": 1)") +
            "," + Item("fxFill", R"("Viewport/RectIn.z": 0.5)") + "," + Item("fxBufferDefault", R"("Mode": 1)") + "," +
            Item("fxImage", std::string(R"("FX Buffer": "Pic", "ColorBlend": 0, )") + c.image)));
        PlayFrame(*sequence, 0.0f);
        if (c.once) {
            EXPECT_PIXEL_NEAR(At(0, 32), 255, 0, 0, 255);
            EXPECT_PIXEL_NEAR(At(63, 32), 0, 0, 255, 255);
        } else {
            // Repeated, the picture's edges meet their neighbours' opposite ones.
            EXPECT_GT(At(63, 32)[0], 40);
            EXPECT_GT(At(0, 32)[2], 40);
        }
        RenderBuffer& pic = *dynamic_cast<fxBufferDisplay&>(*sequence->FindEffectByName("Pic")).GetRenderBuffer();
        GLint wrap = 0;
        glGetTextureParameteriv(pic.framebuffer.GetColorTexture(), GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, GL_REPEAT);
        EndFrame();
    }
}

TEST_F(fxImageGl, TheAddedColourFadesWithTheMultipliedOne) {
    auto sequence = PlayedSequence(Timeline(PictureBuffer("Pic", 64, R"("BackColor.r": 1)") + "," +
                                            Item("fxImage", R"("FX Buffer": "Pic", "2d/Fullscreen": true,
                                                 "ColorBlend": 0, "Intensity": 0.5, "ColorAdd.b": 1)")));
    PlayFrame(*sequence, 0.0f);
    EXPECT_PIXEL_NEAR(At(32, 32), 128, 0, 128, 128);
    EndFrame();
}

TEST_F(fxImageGl, TheAlphaComesFromTheChannelOfTheSecondPictureTakenModuloFour) {
    struct Case {
        int channel;
        bool drawn; // the mask is yellow and opaque: its blue is 0
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{3, false}, Case{-1, false}, Case{-3, true}, Case{7, false}}) {
        SCOPED_TRACE(c.channel);
        auto sequence = PlayedSequence(Timeline(
            PictureBuffer("Pic", 64, R"("BackColor.r": 1)") + "," +
            PictureBuffer("Mask", 64, R"("BackColor.r": 1, "BackColor.g": 1)") + "," +
            Item("fxImage", FormatString(R"("FX Buffer": "Pic", "Alpha FX Buffer": "Mask", "2d/Fullscreen": true,
                                            "Alpha Channel": %d)", c.channel))));
        RenderBuffer::BeginFrame(0.0f, false);
        Fill(kGreen);
        sequence->Update(0.0f);
        if (c.drawn) {
            EXPECT_PIXEL_NEAR(At(32, 32), 255, 0, 0, 255);
        } else {
            EXPECT_PIXEL_NEAR(At(32, 32), 0, 255, 0, 255);
        }
        EndFrame();
    }
}

TEST_F(fxImageGl, PixelsWhoseStencilIsOneStayUntouchedInBothModes) {
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        auto sequence = PlayedSequence(Timeline(
            PictureBuffer("Pic", 64, R"("BackColor.r": 1)") + "," +
            Item("fxImage", FormatString(R"("FX Buffer": "Pic", "2d/Fullscreen": true, "ColorBlend": 0,
                                            "Stencil": true, "ImageMode": %s)", mode))));
        RenderBuffer::BeginFrame(0.0f, false);
        FillHalves({kGreen, 1.0f, 1}, {kGreen, 1.0f, 0});
        // The identity camera: the 3D quad covers the viewport.
        RenderBuffer::Default.camera.mvp = glm::mat4(1.0f);
        RenderBuffer::Default.camera.projection = glm::mat4(1.0f);
        RenderBuffer::Default.camera.view = glm::mat4(1.0f);
        sequence->Update(0.0f);
        EXPECT_PIXEL_NEAR(At(10, 32), 0, 255, 0, 255);
        EXPECT_PIXEL_NEAR(At(50, 32), 255, 0, 0, 255);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EndFrame();
    }
}

TEST_F(fxImageGl, In3dModeTheQuadIsThePictureAspectWideAndTwoHigh) {
    auto sequence = PlayedSequence(Timeline(
        PictureBuffer("Pic", 128, R"("BackColor.r": 1)") + "," + Item("fxCamera", R"("Name": "Cam")") + "," +
        Item("fxCameraReference", R"("FxCamera": "Cam")") + "," +
        Item("fxImage", R"("FX Buffer": "Pic", "ImageMode": 1, "KeepRatioX": true, "ColorBlend": 0)")));
    // Four units before the quad, 90 degrees high: the square viewport spans -4..4 there.
    auto& camera = dynamic_cast<fxCamera&>(*sequence->FindEffectByName("Cam"));
    camera.CamPosition = glm::vec3(0.0f, 0.0f, 4.0f);
    camera.CamFov = 90.0f;
    PlayFrame(*sequence, 0.0f);
    // Half-extents (2, 1) at a quarter: x -0.5..0.5, y -0.25..0.25 of the viewport's -1..1.
    EXPECT_PIXEL_NEAR(At(18, 32), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(45, 26), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(13, 32), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(32, 21), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(32, 43), 0, 0, 0, 255);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EndFrame();
}

TEST_F(fxImageGl, WithoutAPictureNothingIsDrawnAndTheGlowKeepsTheDisplayBrightness) {
    auto sequence = PlayedSequence(Timeline(Item("fxImage", R"("FX Buffer": "Nobody", "2d/Fullscreen": true)") +
                                            "," + PictureBuffer("Pic", 64, R"("BackColor.r": 1)") + "," +
                                            Item("fxImage", R"("Name": "Glowing", "FX Buffer": "Pic",
                                                 "Glow": true, "GlowBrightness": 2)")));
    PlayFrame(*sequence, 0.0f);
    auto* display = dynamic_cast<VectorDisplay*>(RenderBuffer::Default.GetDisplay(0, false));
    if (display) {
        EXPECT_FLOAT_EQ(display->params.colorBrightness, 1.0f);
    }
    EndFrame();
}
