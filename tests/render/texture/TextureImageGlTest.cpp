/*
 * Loads images through Texture on a live GL context and checks what comes out in three places:
 * texels and sampling parameters read back from GL, the TextureImage record with its users and
 * byte count, and the lines written to the log. The images, the video memory counter and the log
 * are shared by the whole process, so the fixture clears the log before each test and frees the
 * images after it. Expected colours and sizes belong to small image files whose contents the tests
 * know. The cases go from plain files and sharing through cube maps and raw images to files that
 * must fail.
 */
#include "nimbar/render/texture/Texture.h"

#include "render/texture/TextureTestSupport.h"
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

const std::array<uint8_t, 4> kRedTexel{255, 0, 0, 255}, kGreenTexel{0, 255, 0, 255}, kBlueTexel{0, 0, 255, 255},
    kWhiteTexel{255, 255, 255, 255};

// Every test starts with an empty log and leaves no image behind.
class TextureImageGl : public testing::Test {
protected:
    // Logged and CountOf search the whole log, so a line left by an earlier test could satisfy or
    // spoil a check here. The viewport is read now because TearDown has to put it back.
    void SetUp() override {
        Log::Get().Clear();
        viewport = GlViewport();
    }
    // An environment map's conversion leaves the depth test on and its own
    // viewport, as every lighting pass does.
    void TearDown() override {
        // Textures local to a test are already gone by now, so this takes whatever is still
        // registered. The counter must then be exactly 0: an image that added a different number
        // of bytes from what it gave back would show up here.
        TextureImage::FreeAll();
        EXPECT_EQ(TextureImage::GetVideoMemory(), 0);
        glDisable(GL_DEPTH_TEST);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    // Sets the parameters directly and lets Resolve find or load the image. The defaults mean
    // linear filtering without mipmaps and repeat on both axes. The texture comes back even when
    // loading failed, so callers assert GetImage() before using it.
    static std::unique_ptr<Texture> Load(const char* file, int filter = 1, int wrapU = 2, int wrapV = 2) {
        auto texture = std::make_unique<Texture>();
        texture->params.fileName = file;
        texture->params.filter = filter;
        texture->params.wrapU = wrapU;
        texture->params.wrapV = wrapV;
        texture->Resolve();
        return texture;
    }

    // In the order glViewport takes them: x, y, width, height.
    std::array<GLint, 4> viewport{};
};

} // namespace

TEST_F(TextureImageGl, LoadsAFileWithItsBottomRowAtVZero) {
    Texture texture;
    ASSERT_TRUE(texture.SetFile("img/quadrants.png"));
    const TextureImage* image = texture.GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->kind, ImageKind_File);
    EXPECT_EQ(image->width, 8u);
    EXPECT_EQ(image->height, 8u);
    EXPECT_EQ(image->channels, 4);
    EXPECT_EQ(image->bytes, 8u * 8 * 4);
    EXPECT_EQ(texture.GetGLTexture(), image->glName);
    // The counter is in bytes, while the log line below shows Mo, which is why 8 x 8 x 4 = 256
    // bytes reads there as 0Mo.
    EXPECT_EQ(TextureImage::GetVideoMemory(), 256);
    // The file: red top left, green top right, blue bottom left, white bottom right.
    EXPECT_EQ(ReadTexel(image->glName, 0, 0), kBlueTexel);
    // GL's row 0 is the bottom row of the file, so (7, 0) is the bottom right quadrant. One texel
    // from each corner is enough to notice a flip on either axis.
    EXPECT_EQ(ReadTexel(image->glName, 7, 0), kWhiteTexel);
    EXPECT_EQ(ReadTexel(image->glName, 0, 7), kRedTexel);
    EXPECT_EQ(ReadTexel(image->glName, 7, 7), kGreenTexel);
    EXPECT_TRUE(Logged("[Texture] alloc image img/quadrants.png (8x8) --> vram=0Mo (+0Mo)\n"));
    EXPECT_EQ(texture.GetWidth(), 8u);
    EXPECT_EQ(texture.GetHeight(), 8u);
    EXPECT_EQ(texture.GetPixelSize(), 4u);
}

TEST_F(TextureImageGl, WrapsAndFiltersBecomeGlParametersAndMipmapFiltersGetMipmaps) {
    struct Case {
        // The first three are the numbers stored in TextureParams; the rest is what GL and the
        // image record must report for them.
        int filter, wrapU, wrapV;
        GLint minFilter, magFilter, wrapS, wrapT, levels;
        uint32_t bytes;
    };
    // Filters 2 to 5 get a full chain of 4 levels (8, 4, 2, 1), and their byte count is simply
    // doubled, 256 to 512, not the 340 bytes the levels add up to. Numbers outside the known
    // ranges fall back: filter 7 acts as linear without mipmaps, and wrap 9 as repeat.
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, 1, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, 1, 256},
             {1, 2, 0, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE, 1, 256},
             {2, 1, 2, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_MIRRORED_REPEAT, GL_REPEAT, 4, 512},
             {3, 2, 2, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REPEAT, 4, 512},
             {4, 0, 0, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 4, 512},
             {5, 9, 9, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 4, 512},
             {7, 1, 1, GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT, 1, 256}}) {
        SCOPED_TRACE(c.filter);
        auto texture = Load("img/quadrants.png", c.filter, c.wrapU, c.wrapV);
        const TextureImage* image = texture->GetImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(TextureParameter(image->glName, GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(TextureParameter(image->glName, GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(TextureParameter(image->glName, GL_TEXTURE_WRAP_S), c.wrapS);
        EXPECT_EQ(TextureParameter(image->glName, GL_TEXTURE_WRAP_T), c.wrapT);
        EXPECT_EQ(TextureParameter(image->glName, GL_TEXTURE_IMMUTABLE_LEVELS), c.levels);
        EXPECT_EQ(image->bytes, c.bytes);
        if (c.levels > 1) {
            // The arguments after the name are x, y, layer and level, so this reads level 3. The
            // source is opaque, so averaging keeps alpha at 255; storage that was allocated but
            // never generated would not reliably give that.
            EXPECT_EQ(ReadTexel(image->glName, 0, 0, 0, 3)[3], 255) << "the 1 x 1 level is filled";
        }
    }
}

TEST_F(TextureImageGl, AnRgbJpegRecordsThreeChannelsAndCountsFourBytesATexel) {
    struct Case {
        int filter;
        const char* line;
        uint32_t bytes;
    };
    // Channels describe the file and bytes describe the GL storage: 16 x 16 x 4 = 1024 even though
    // the JPEG has three channels, and 2048 with a mipmap filter. The expected lines stop before
    // the vram part, as Logged accepts a part of a line.
    for (const Case& c : std::initializer_list<Case>{{1, "[Texture] alloc image img/rgb.jpg (16x16)", 1024},
                                                     {5, "[Texture] alloc image img/rgb.jpg (16x16)", 2048}}) {
        auto texture = Load("img/rgb.jpg", c.filter);
        ASSERT_TRUE(texture->GetImage());
        EXPECT_EQ(texture->GetImage()->channels, 3);
        EXPECT_EQ(texture->GetPixelSize(), 3u);
        EXPECT_EQ(texture->GetImage()->bytes, c.bytes);
        EXPECT_TRUE(Logged(c.line));
        const auto texel = ReadTexel(texture->GetImage()->glName, 5, 5);
        // JPEG is lossy, so the colour is compared with a tolerance instead of exactly.
        EXPECT_TRUE(PixelNear(texel, 200, 100, 50, 255, 3));
    }
}

TEST_F(TextureImageGl, TexturesShareAnImageUntilTheirParametersDiffer) {
    auto first = Load("img/quadrants.png");
    auto second = Load("img/quadrants.png");
    ASSERT_EQ(first->GetImage(), second->GetImage());
    EXPECT_EQ(first->GetImage()->users.size(), 2u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Texture] alloc image"), 1) << "the second found it loaded";

    // The file name stays the same, so the filter alone has to separate the two. Resolve takes the
    // second texture off the shared image, whose users drop from 2 to 1, and loads the file again
    // into an image of its own.
    second->params.filter = 0;
    second->Resolve();
    ASSERT_NE(first->GetImage(), second->GetImage());
    EXPECT_EQ(first->GetImage()->users.size(), 1u);
    EXPECT_EQ(second->GetImage()->users.size(), 1u);
    EXPECT_EQ(TextureImage::SharedImages().size(), 2u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Texture] alloc image"), 2);
}

TEST_F(TextureImageGl, TheLastUserFreesTheImageAndTheLineShowsTheReducedCounter) {
    Texture shadow;
    // Six faces of 1024 x 1024 at 4 bytes. This large image stays alive throughout, so that the
    // totals in the log are big enough to show a change.
    Texture::AllocateDepthCubemap(shadow, "Shadow", 1024); // 25,165,824 bytes
    auto gray = Load("img/gray512.png", 2);                  // 2,097,152 bytes with mipmaps
    auto again = Load("img/gray512.png", 2);
    EXPECT_EQ(TextureImage::GetVideoMemory(), 25165824 + 2097152);
    // Mo means a million bytes: 27,262,976 gives 27, where division by 1,048,576 would give 26.
    EXPECT_TRUE(Logged("[Texture] alloc image img/gray512.png (512x512) --> vram=27Mo (+2Mo)\n"));
    gray.reset();
    EXPECT_FALSE(Logged("free image")) << "one user is left";
    again.reset();
    // 25Mo is the shadow map alone, so the image's bytes are subtracted before the line is
    // written. With the order reversed it would still say 27Mo.
    EXPECT_TRUE(Logged("[Texture] free image img/gray512.png --> vram=25Mo\n"));
    EXPECT_TRUE(TextureImage::SharedImages().empty());
}

TEST_F(TextureImageGl, FreeAllLeavesNoImageAndTexturesDestroyedLaterFindNothing) {
    auto image = Load("img/quadrants.png");
    auto noise = std::make_unique<Texture>();
    noise->AllocateRaw3D();
    ASSERT_GT(TextureImage::GetVideoMemory(), 0);
    TextureImage::FreeAll();
    EXPECT_EQ(TextureImage::GetVideoMemory(), 0);
    EXPECT_TRUE(TextureImage::SharedImages().empty());
    EXPECT_TRUE(TextureImage::RawImages().empty());
    // FreeAll also clears the pointers held by the textures that used the images. Without that,
    // the two resets below would reach images that no longer exist.
    EXPECT_FALSE(image->GetImage());
    EXPECT_FALSE(noise->GetRawImage());
    EXPECT_TRUE(Logged("[Texture] free image img/quadrants.png --> vram=0Mo\n"));
    EXPECT_TRUE(Logged("[Texture] free image Noise3d_Buf --> vram=0Mo\n"));
    // Empties the log of the lines from FreeAll, so that the last check sees just what the two
    // destructors write, which must be nothing.
    Log::Get().Clear();
    image.reset();
    noise.reset();
    EXPECT_EQ(Log::Get().GetText(), "");
}

TEST_F(TextureImageGl, AttachImageWrapsATextureAnotherLoaderUploaded) {
    Texture texture;
    // Gives the texture an image to lose, so that attaching has something to release.
    texture.SetFile("img/quadrants.png");
    GLuint uploaded = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &uploaded);
    glTextureStorage2D(uploaded, 1, GL_RGBA8, 4, 4);
    TextureParams params;
    params.fileName = "model/albedo.png";
    params.filter = 3;
    // The image takes over the GL name as it is, without a copy, and is registered among the
    // shared images. The test does not delete the name itself.
    Texture::AttachImage(texture, params, uploaded, 4, 4);
    EXPECT_TRUE(Logged("[Texture] free image img/quadrants.png")) << "the previous image let go first";
    ASSERT_TRUE(texture.GetImage());
    EXPECT_EQ(texture.GetImage()->glName, uploaded);
    EXPECT_EQ(texture.GetImage()->kind, ImageKind_File);
    // The count follows the filter in the parameters, not the storage: filter 3 is a mipmap
    // filter, so 4 x 4 x 4 = 64 is doubled to 128 although the texture was created with one level.
    EXPECT_EQ(texture.GetImage()->bytes, 2u * 4 * 4 * 4);
    EXPECT_EQ(texture.params.fileName, "model/albedo.png");
    EXPECT_EQ(texture.params.filter, 3);
    EXPECT_TRUE(Logged("[Texture] alloc image model/albedo.png (4x4) --> vram=0Mo (+0Mo)\n"));
    EXPECT_EQ(TextureImage::SharedImages().size(), 1u);

    Texture empty;
    params.fileName = "model/none.png";
    // A GL name of 0 stands for a failed upload and is reported just like a file that could not be
    // loaded.
    Texture::AttachImage(empty, params, 0, 0, 0);
    EXPECT_TRUE(Logged("[Texture] alloc image model/none.png FAILED!\n"));
}

TEST_F(TextureImageGl, UpdateParamsCopiesIntoTextureAndImageAndLeavesTheSamplingState) {
    Texture unloaded;
    TextureParams params;
    params.fileName = "img/other.png";
    params.filter = 0;
    unloaded.UpdateParams(params);
    EXPECT_TRUE(Logged(" Updating params of unloaded texture !\n"));
    // A new Texture starts with filter 1, so finding 1 here shows that the 0 was not copied.
    EXPECT_EQ(unloaded.params.filter, 1) << "ignored";

    auto texture = Load("img/quadrants.png");
    // Starting from the texture's own parameters leaves the filter and wrapU as the two
    // differences.
    params = texture->params;
    params.filter = 0;
    params.wrapU = 0;
    texture->UpdateParams(params);
    EXPECT_EQ(texture->params.filter, 0);
    EXPECT_EQ(texture->GetImage()->params.filter, 0);
    EXPECT_EQ(texture->GetImage()->params.wrapU, 0);
    // Filter 0 and wrapU 0 would mean nearest and clamp to edge, yet GL still holds the linear and
    // repeat set at load time. To change the sampling, alter the parameters and call Resolve, as
    // the sharing test does.
    EXPECT_EQ(TextureParameter(texture->GetImage()->glName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(texture->GetImage()->glName, GL_TEXTURE_WRAP_S), GL_REPEAT);
}

TEST_F(TextureImageGl, SetFileAnswersWhetherTheImageHoldsPixels) {
    Texture texture;
    EXPECT_FALSE(texture.SetFile(nullptr));
    EXPECT_FALSE(texture.SetFile("img/missing.png"));
    EXPECT_TRUE(Logged("[Texture] alloc image img/missing.png FAILED!\n"));
    EXPECT_FALSE(texture.SetFile("img/missing.png")) << "the same name: still no pixels, no second attempt";
    // Covers both calls with the missing name: the failed image is kept, and asking again for the
    // same name answers from it.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "alloc image"), 1);
    EXPECT_TRUE(texture.SetFile("img/quadrants.png"));
    EXPECT_TRUE(texture.SetFile("img/quadrants.png"));
}

// Cube maps.

namespace {

// The colours of a canvas of 4 columns by 3 rows, row by row, so cell 6 is row 1, column 2. They
// all differ, so a face cut from the wrong cell cannot pass by chance.
const std::array<std::array<uint8_t, 3>, 12> kCanvasCells = {{{10, 20, 30}, {40, 50, 60}, {70, 80, 90},
                                                              {100, 110, 120}, {130, 140, 150}, {160, 170, 180},
                                                              {190, 200, 210}, {220, 230, 240}, {250, 0, 128},
                                                              {0, 250, 128}, {128, 0, 250}, {60, 120, 180}}};

// The canvas colours have no alpha, so 255 is added for the comparison.
void ExpectFaceCell(GLuint cube, int face, int x, int y, int cell) {
    const auto& c = kCanvasCells[static_cast<size_t>(cell)];
    EXPECT_EQ(ReadTexel(cube, x, y, face), (std::array<uint8_t, 4>{c[0], c[1], c[2], 255}))
        << "face " << face << " texel " << x << "," << y << " from cell " << cell;
}

} // namespace

TEST_F(TextureImageGl, ACanvasCutsItsSixFacesFromTheCrossItsDigitNames) {
    struct Case {
        const char* file;
        int cells[6]; // +X, -X, +Y, -Y, +Z, -Z as row x 4 + column
    };
    // The digit is the column of the cross's upright: +Y, +Z and -Y lie there in rows 0, 1 and 2.
    // From +Z the middle row continues to the right with +X, -Z and -X and wraps round. With digit
    // 1, +Z is cell 5, +X is 6, -Z is 7 and -X comes back to cell 4.
    for (const Case& c : std::initializer_list<Case>{{"img/sky1-CANVAS.png", {6, 4, 1, 9, 5, 7}},
                                                     {"img/sky0-CANVAS.png", {5, 7, 0, 8, 4, 6}}}) {
        SCOPED_TRACE(c.file);
        auto texture = Load(c.file);
        const TextureImage* image = texture->GetImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->kind, ImageKind_Canvas);
        EXPECT_EQ(image->width, 16u);
        EXPECT_EQ(image->height, 16u);
        EXPECT_EQ(image->bytes, 16u * 16 * 24);
        EXPECT_EQ(texture->GetImageKind(), ImageKind_Canvas);
        for (int face = 0; face < 6; ++face) {
            // Two opposite corners are checked because a cut shifted by even one texel would bring
            // a neighbouring cell's colour into one of them.
            ExpectFaceCell(image->glName, face, 0, 0, c.cells[face]);
            ExpectFaceCell(image->glName, face, 15, 15, c.cells[face]);
        }
    }
    EXPECT_TRUE(Logged("[Texture] alloc image img/sky1-CANVAS.png (16x16) --> vram=0Mo (+0Mo)\n"));
}

TEST_F(TextureImageGl, ACanvasThatIsNotFourByThreeCopiesOnlyWhatLiesInside) {
    // 64 x 40: faces of 16 texels, rows 13 apart; the bottom face has 14 rows.
    auto texture = Load("img/wide1-CANVAS.png");
    const TextureImage* image = texture->GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16u);
    // The full six faces are counted, even though the bottom one receives fewer rows than it has.
    EXPECT_EQ(image->bytes, 16u * 16 * 24);
    ExpectFaceCell(image->glName, 2, 8, 8, 1);  // +Y
    // 64 / 4 = 16 texels a face and 40 / 3 = 13 rows a cell, so -Y starts at canvas row 26 and
    // rows 26 to 39 fill its rows 0 to 13. Rows 14 and 15 get nothing from the canvas and are left
    // unchecked.
    ExpectFaceCell(image->glName, 3, 8, 13, 9); // -Y, its last copied row
    ExpectFaceCell(image->glName, 4, 8, 2, 5);  // +Z: canvas rows 13..28, so its last
    ExpectFaceCell(image->glName, 4, 8, 15, 9); // rows come from the third row of cells
}

TEST_F(TextureImageGl, SixFaceFilesMakeACubeMapAndAMissingFaceIsLeftOut) {
    // In GL's face order: +X, -X, +Y, -Y, +Z, -Z.
    const std::array<std::array<uint8_t, 4>, 6> colours = {
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}}};
    auto sky = Load("img/skyR-FACE.png");
    ASSERT_TRUE(sky->GetImage());
    EXPECT_EQ(sky->GetImage()->kind, ImageKind_Faces);
    EXPECT_EQ(sky->GetImage()->bytes, 8u * 8 * 24);
    for (int face = 0; face < 6; ++face) EXPECT_EQ(ReadTexel(sky->GetImage()->glName, 3, 4, face), colours[face]);

    auto box = Load("img/boxR-FACE.png"); // no boxB-FACE.png
    ASSERT_TRUE(box->GetImage());
    EXPECT_EQ(box->GetImage()->bytes, 8u * 8 * 24);
    // Stops before face 5, the one without a file, since its contents are not part of what is
    // promised. The cube still counts all six faces.
    for (int face = 0; face < 5; ++face) EXPECT_EQ(ReadTexel(box->GetImage()->glName, 3, 4, face), colours[face]);
}

TEST_F(TextureImageGl, AnEnvironmentFileKeepsValuesAboveOneOnTheRightFaces) {
    auto texture = Load("img/split-envmap.hdr");
    const TextureImage* image = texture->GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->kind, ImageKind_EnvMap);
    EXPECT_EQ(image->width, 512u);
    EXPECT_EQ(image->height, 512u);
    // 4 bytes a texel on six faces, 6,291,456 in all. The mipmaps checked below are not in this
    // number, unlike those of a plain file with a mipmap filter.
    EXPECT_EQ(image->bytes, 512u * 512 * 24);
    EXPECT_TRUE(Logged("[Texture] alloc image img/split-envmap.hdr (512x512) --> vram=6Mo (+6Mo)\n"));
    // 512 halves nine times to reach 1, which makes levels 0 to 9.
    EXPECT_EQ(TextureParameter(image->glName, GL_TEXTURE_IMMUTABLE_LEVELS), 10) << "with mipmaps";
    // The file's upper half is (4, 1, 0.5), its lower half (0.5, 0.25, 3).
    const auto up = ReadTexelFloat(image->glName, 256, 256, 2);
    // The centres of +Y and -Y look straight up and straight down, well away from the line where
    // the two halves of the file meet. The 4 and the 3 would be cut to 1 in an eight-bit format,
    // and swapped faces would exchange the two colours.
    const auto down = ReadTexelFloat(image->glName, 256, 256, 3);
    EXPECT_NEAR(up[0], 4.0f, 0.01f);
    EXPECT_NEAR(up[1], 1.0f, 0.01f);
    EXPECT_NEAR(up[2], 0.5f, 0.01f);
    EXPECT_NEAR(down[0], 0.5f, 0.01f);
    EXPECT_NEAR(down[1], 0.25f, 0.01f);
    EXPECT_NEAR(down[2], 3.0f, 0.01f);
    const auto smallest = ReadTexelFloat(image->glName, 0, 0, 2, 9);
    EXPECT_GT(smallest[0], 0.0f) << "mipmaps were generated";
}

TEST_F(TextureImageGl, ANameSuchAsSkyHdrLoadsAnEightBitImage) {
    auto texture = Load("img/sky.hdr");
    ASSERT_TRUE(texture->GetImage());
    // The extension alone does not make an environment map; the names that do so in these tests
    // end in -envmap.hdr.
    EXPECT_EQ(texture->GetImage()->kind, ImageKind_File);
    EXPECT_EQ(TextureLevelParameter(texture->GetImage()->glName, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(ReadTexel(texture->GetImage()->glName, 0, 0)[1], 255) << "the file's lower half is (0, 1, 0)";
}

// Raw images.

TEST_F(TextureImageGl, ARaw3DImageHoldsZerosUntilTheRandomFill) {
    Texture texture;
    // Set before allocation because the raw image takes its sampling from the texture's
    // parameters. The single wrapU value also reaches the R axis, as checked below.
    texture.params.wrapU = 0;
    texture.params.filter = 0;
    texture.AllocateRaw3D();
    const TextureImage* raw = texture.GetRawImage();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->kind, ImageKind_Raw3D);
    EXPECT_EQ(raw->width, 32u);
    EXPECT_EQ(raw->depth, 32u);
    EXPECT_EQ(raw->bytes, 131072u);
    EXPECT_EQ(texture.GetDepth(), 32u);
    EXPECT_EQ(texture.GetImageKind(), ImageKind_Raw3D);
    EXPECT_TRUE(Logged("[Texture] alloc raw3d Noise3d_Buf (32x32x32) --> vram=0Mo (+0Mo)\n"));
    EXPECT_EQ(TextureParameter(raw->glName, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TextureParameter(raw->glName, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(ReadTexel(raw->glName, 5, 6, 7), (std::array<uint8_t, 4>{0, 0, 0, 0}));

    texture.FillRandom();
    // Exact bytes, so a change to the generator, its starting value or the order in which texels
    // are filled is noticed here.
    EXPECT_EQ(ReadTexel(raw->glName, 0, 0, 0), (std::array<uint8_t, 4>{0x3C, 0x6E, 0xF3, 0x5F}));
    EXPECT_EQ(ReadTexel(raw->glName, 1, 0, 0), (std::array<uint8_t, 4>{0x47, 0x50, 0x29, 0x32}));
    // The last texel depends on the whole run before it. Had the second fill carried on from where
    // the first one stopped, this value would be expected to differ.
    const auto last = ReadTexel(raw->glName, 31, 31, 31);
    texture.FillRandom();
    EXPECT_EQ(ReadTexel(raw->glName, 31, 31, 31), last) << "the generator starts at 0 each time";
    EXPECT_EQ(texture.GetGLTexture(), raw->glName);
}

TEST_F(TextureImageGl, ADepthCubemapHasSixFloatDepthFaces) {
    Texture texture;
    Texture::AllocateDepthCubemap(texture, "LightShadow", 64);
    const TextureImage* raw = texture.GetRawImage();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->kind, ImageKind_DepthCube);
    // Six faces of 32-bit depth: 64 x 64 x 4 x 6 = 98,304 bytes.
    EXPECT_EQ(raw->bytes, 64u * 64 * 24);
    EXPECT_TRUE(Logged("[Texture] alloc raw cubemap LightShadow (64x64) --> vram=0Mo (+0Mo)\n"));
    EXPECT_EQ(TextureLevelParameter(raw->glName, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT32F);
    EXPECT_EQ(TextureParameter(raw->glName, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(raw->glName, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    texture.FillRandom(); // not a kind it fills: nothing happens
    texture.AllocateRaw3D();
    EXPECT_TRUE(Logged("[Texture] free image LightShadow --> vram=0Mo\n")) << "the old raw image went first";
}

// Damaged files.

TEST_F(TextureImageGl, DamagedMissingAndOversizedFilesFailWithoutAGlError) {
    // The names cover each way of loading: plain PNG, JPEG and HDR files, environment maps, a
    // canvas and a set of faces. All of them must end in the same failed state.
    for (const char* file : {"img/cut-noise.png", "img/garbled-noise.png", "img/cut-noise.jpg",
                             "img/garbled-noise.jpg", "img/wide.png", "img/wide.jpg", "img/wide-envmap.hdr",
                             "img/cut-envmap.hdr", "img/zero-envmap.hdr", "img/cut.hdr", "img/missing.png",
                             "img/missing-envmap.hdr", "img/nope1-CANVAS.png", "img/noneR-FACE.png"}) {
        SCOPED_TRACE(file);
        Log::Get().Clear();
        Texture texture;
        EXPECT_FALSE(texture.SetFile(file));
        // A failed load still leaves an image on the texture, with 0 bytes. Code that needs pixels
        // must therefore look at the answer of SetFile or at bytes, not just at whether GetImage()
        // is null.
        ASSERT_TRUE(texture.GetImage());
        EXPECT_EQ(texture.GetImage()->bytes, 0u);
        EXPECT_TRUE(Logged(std::string("[Texture] alloc image ") + file + " FAILED!\n"));
    }
    EXPECT_EQ(TextureImage::GetVideoMemory(), 0);
}

// Files that the decoder's own checks refuse (it would hang, or write or
// allocate past what it should) say why in one line.
TEST_F(TextureImageGl, FilesTheDecodersChecksRefuseSayWhyInOneLine) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"img/cut.hdr", "unsound Radiance data"},
             {"img/zero-envmap.hdr", "unsound Radiance data"},
             {"img/cut-noise.png", "a PNG chunk cut short"},
             {"img/huffman-codes-past-256.jpg", "a damaged JPEG Huffman table"}}) {
        SCOPED_TRACE(c.file);
        Log::Get().Clear();
        Texture texture;
        EXPECT_FALSE(texture.SetFile(c.file));
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, std::string("[Texture] ") + c.file + " refused: " + c.reason + "\n"), 1) << log;
        // The count above matches the full line; this one matches any refusal, so a second line
        // with another reason would fail here.
        EXPECT_EQ(CountOf(log, "refused"), 1) << log;
    }
}
