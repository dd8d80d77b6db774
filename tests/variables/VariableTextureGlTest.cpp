// Texture variables sampled through textures of their names.
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "support/TestColors.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/render/texture/TextureImage.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with empty variable lists, no image, no
// built-in program and no "Default" buffer; textures find variables by name.
class VariableTextureGl : public testing::Test {
protected:
    // Runs before each test body, so that a texture resolved there can find variables by its
    // reference name.
    void SetUp() override { InstallTextureVariables(); }
    void TearDown() override {
        // The variables go first, so none is left in the list holding an image that FreeAll has
        // deleted.
        VariableManager::Clear();
        TextureImage::FreeAll();
        ReleaseBuiltinShaders();
        RenderBuffer::Default.Release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // As a member it is made before SetUp and destroyed after TearDown, so it spans the whole
    // test.
    FreshVariableLists lists;
};

// Copies what the texture of that name shows over a 64 x 64 target.
void DrawNamed(const char* name, const TestTarget& target) {
    // Resolve turns the name into a GL texture and must come before GetGLTexture. The target is
    // filled with opaque black first, so a draw that shows nothing reads as black and not as older
    // content.
    Texture texture;
    texture.params.referenceName = name;
    texture.Resolve();
    target.Bind();
    Fill({0, 0, 0, 1});
    shCopyColor2D& copy = GetCopyColor2D();
    copy.BeginTextured(texture.GetGLTexture(), {1.0f, 1.0f});
    copy.DrawQuad();
    copy.End();
}

void FillBuffer(VariableTextureBuf& buffer, const glm::vec4& color) {
    // Keeps the caller's binding while the buffer is filled, and Unbind puts it back. The fill
    // therefore cannot land in, or leave behind, another target.
    Framebuffer::SavedBinding saved;
    buffer.framebuffer.Bind(saved, 0, {1.0f, 1.0f});
    Fill(color);
    buffer.framebuffer.Unbind(saved);
}

} // namespace

TEST_F(VariableTextureGl, ABufferDrawnIntoIsSampledThroughATextureOfItsName) {
    VariableTextureBuf* paint = VariableManager::CreateTextureBuf("Paint_Buf", 32, 16);
    ASSERT_EQ(VariableManager::GetVariables().size(), 1u);
    EXPECT_EQ(paint->framebuffer.GetWidth(), 32);
    EXPECT_EQ(paint->framebuffer.GetHeight(), 16);
    FillBuffer(*paint, kGreen);

    // The target is larger than the 32 x 16 buffer. Reading near two opposite corners shows that
    // the image is stretched over all of it.
    TestTarget target(64, 64);
    DrawNamed("Paint_Buf", target);
    ExpectColor(ReadColor(target.Framebuffer(), 10, 10), kGreen);
    ExpectColor(ReadColor(target.Framebuffer(), 60, 60), kGreen);
}

TEST_F(VariableTextureGl, LoadImageDrawsAFileOverTheBufferAndKeepsItWhenTheFileIsMissing) {
    VariableTextureBuf* sprite = VariableManager::CreateTextureBuf("Sprite_Buf", 64, 64);
    TestTarget target(64, 64);
    glViewport(3, 4, 20, 30); // the caller's target and viewport come back
    ASSERT_TRUE(sprite->LoadImage("img/quadrants.png"));
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.Framebuffer()));
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{3, 4, 20, 30}));
    // GL counts rows from the bottom, so y = 56 of 64 lies in the top half of the picture and y =
    // 8 in the bottom half.
    const GLuint fb = sprite->framebuffer.GetFramebufferId();
    // Red top left, green top right, blue bottom left, white bottom right.
    ExpectColor(ReadColor(fb, 8, 56), kRed);
    ExpectColor(ReadColor(fb, 56, 56), kGreen);
    ExpectColor(ReadColor(fb, 8, 8), kBlue);
    ExpectColor(ReadColor(fb, 56, 8), kWhite);

    {
        // Counts GL errors within this block: a missing file and a null path must both fail before
        // they cause one.
        GlErrorsExpected none;
        EXPECT_FALSE(sprite->LoadImage("img/no-such-image.png"));
        EXPECT_FALSE(sprite->LoadImage(nullptr));
        EXPECT_EQ(none.Count(), 0);
    }
    // A failed load leaves the earlier picture in the buffer.
    ExpectColor(ReadColor(fb, 8, 56), kRed);
}

TEST_F(VariableTextureGl, SidesBelowOneFollowTheRenderSize) {
    RenderBuffer::CreateDefault(96, 48);
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
        uint32_t sizingFlags;
    };
    // Each side is decided alone: -5 x 20 takes the render width 96 and keeps the height 20. In
    // the flags, 0x2000000 marks a width that follows the render size and 0x4000000 a height that
    // does, so 0 x 0 has both.
    for (const Case& c : std::initializer_list<Case>{{0, 0, 96, 48, 0x6000000},
                                                     {-5, 20, 96, 20, 0x2000000},
                                                     {20, 0, 20, 48, 0x4000000},
                                                     {20, 10, 20, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        VariableTextureBuf buffer("Follow_Buf", c.width, c.height);
        EXPECT_EQ(buffer.framebuffer.GetWidth(), c.expectedWidth);
        EXPECT_EQ(buffer.framebuffer.GetHeight(), c.expectedHeight);
        // Other flag bits may be set, so only the two sizing bits are compared.
        EXPECT_EQ(buffer.framebuffer.GetFlags() & 0x6000000u, c.sizingFlags);
    }
}

TEST_F(VariableTextureGl, AThreeDimensionalVariableResolvesToItsImage) {
    auto noise = std::make_unique<VariableTexture3d>("Noise3d_Buf");
    noise->texture.AllocateRaw3D();
    noise->texture.FillRandom();
    // Taken before the variable moves into the list. The move hands over ownership but the object
    // stays where it is, so the pointer remains valid.
    const TextureImage* raw = noise->texture.GetRawImage();
    ASSERT_NE(raw, nullptr);
    VariableManager::Add(std::move(noise));

    Texture texture;
    texture.params.referenceName = "Noise3d_Buf";
    texture.Resolve();
    // The same GL name shows that the resolved texture uses the variable's image and not a copy.
    EXPECT_EQ(texture.GetGLTexture(), raw->glName);
    EXPECT_EQ(texture.GetImageKind(), ImageKind_Raw3D);
    EXPECT_EQ(texture.GetDepth(), 32u);
}

TEST_F(VariableTextureGl, AnElementTheVariableDoesNotHaveAnswersGlNameZero) {
    VariableTextureBuf* paint = VariableManager::CreateTextureBuf("Var", 16, 16);
    FillBuffer(*paint, kRed);
    // The lookup accepts a bracketed index without checking it, so the variable is found each
    // time. Its texture is then asked for an element it lacks and must answer empty, not fall back
    // to the red buffer.
    for (const char* name : {"Var[3]", "Var[1]", "Var[-2]"}) {
        SCOPED_TRACE(name);
        Texture texture;
        texture.params.referenceName = name;
        texture.Resolve();
        EXPECT_EQ(texture.GetGLTexture(), 0u);
    }
    Texture whole;
    // Index 0 is the one element a texture buffer has, so it names the buffer's own colour
    // texture.
    whole.params.referenceName = "Var[0]";
    whole.Resolve();
    EXPECT_EQ(whole.GetGLTexture(), paint->framebuffer.GetColorTexture());
}
