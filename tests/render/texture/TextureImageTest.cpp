/*
 * Checks the parts of texture images that can be tested by plain calls, without any GL call by the
 * tests themselves: which kind a file name stands for, which GL values the kinds and parameter
 * codes give, how a cube map canvas is cut into faces, and what the random fill produces. The
 * tests share no state, so their order does not matter. Most of them walk a table of cases, and
 * the trace in the loop names the row that failed.
 */
#include "nimbar/render/texture/TextureImage.h"

#include "nimbar/render/texture/CubeMapLayout.h"
#include "nimbar/render/texture/TextureNoise.h"
#include "nimbar/render/texture/TextureParams.h"

#include <gtest/gtest.h>

#include <initializer_list>

// The two suffix rules with a length limit both ask for at least six characters before the suffix:
// "-FACE.png" has 9 characters, hence the least of 15, and "-CANVAS.png" has 11, hence 17. For the
// face names the sixth of these is the face letter itself. Only the "envmap.hdr" ending ignores
// case; the rows in the wrong case show that the other endings fall back to ImageKind_File.
TEST(TextureImage, KindFollowsTheFileNamesEndingLetterCaseAndLength) {
    struct Case {
        const char* name;
        int kind;
    };
    // The list type is spelled out because a nested braced list has no type that a range-based for
    // could deduce. The list lives until the loop ends, so the reference to each row stays valid.
    for (const Case& c : std::initializer_list<Case>{
             {"", ImageKind_File},
             {"img/logo.png", ImageKind_File},
             {"img/fooINNK.png", ImageKind_Innk},
             {"img/fooinnk.png", ImageKind_File}, // exact case
             {"img/fooRGBH.png", ImageKind_Rgbh},
             {"img/fooNNOK.png", ImageKind_Nnok},
             {"img/fooNNOK.jpg", ImageKind_File},
             {"img/sky-envmap.hdr", ImageKind_EnvMap},
             {"img/SKY-ENVMAP.HDR", ImageKind_EnvMap}, // any case
             {"envmap.hdr", ImageKind_EnvMap},
             {"img/sky.hdr", ImageKind_File},
             {"img/skyR-FACE.jpg", ImageKind_Faces},
             {"img/skyR-FACE.png", ImageKind_Faces},
             {"abcdefR-FACE.png", ImageKind_Faces}, // 16 characters
             {"abcdeR-FACE.png", ImageKind_Faces},  // 15: the least
             {"abcdR-FACE.png", ImageKind_File},    // 14
             {"x-FACE.png", ImageKind_File},
             {"img/skyR-face.png", ImageKind_File},
             {"img/skyR-FACE.bmp", ImageKind_File},
             {"img/sky1-CANVAS.png", ImageKind_Canvas},
             {"img/sky1-CANVAS.jpg", ImageKind_Canvas},
             {"abcdef-CANVAS.png", ImageKind_Canvas}, // 17: the least
             {"abcde-CANVAS.png", ImageKind_File},    // 16
             {"sky1-CANVAS.png", ImageKind_File},     // 15
             {"img/sky1-CANVAS.PNG", ImageKind_File},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextureImage::KindFromFileName(c.name), c.kind);
    }
}

// The two target columns differ only for ImageKind_None: it has no target of its own, yet binding
// still gets a valid enum, GL_TEXTURE_2D, instead of 0.
TEST(TextureImage, KindsBindToTheirTargets) {
    struct Case {
        int kind;
        GLenum target;
        GLenum bindTarget;
    };
    for (const Case& c : std::initializer_list<Case>{
             {ImageKind_Raw2D, GL_TEXTURE_2D, GL_TEXTURE_2D},
             {ImageKind_File, GL_TEXTURE_2D, GL_TEXTURE_2D},
             {ImageKind_Nnok, GL_TEXTURE_2D, GL_TEXTURE_2D},
             {ImageKind_RawCube, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP},
             {ImageKind_Canvas, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP},
             {ImageKind_EnvMap, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP},
             {ImageKind_DepthCube, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP},
             {ImageKind_Raw3D, GL_TEXTURE_3D, GL_TEXTURE_3D},
             {ImageKind_Raw1D, GL_TEXTURE_1D, GL_TEXTURE_1D},
             {ImageKind_Brdf, GL_TEXTURE_2D, GL_TEXTURE_2D},
             {ImageKind_None, 0, GL_TEXTURE_2D},
         }) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(TextureTargetOfKind(c.kind), c.target);
        EXPECT_EQ(TextureBindTarget(c.kind), c.bindTarget);
        // The expected answer is derived from the target column, so a new cube map row is checked
        // here without another field.
        EXPECT_EQ(IsCubeMapKind(c.kind), c.target == GL_TEXTURE_CUBE_MAP);
    }
}

// Codes outside the known range must still give usable values: filters 6 and -1 act as plain
// linear without mipmaps, and wraps 3 and -7 repeat.
TEST(TextureImage, FilterAndWrapCodesGiveTheirGlValues) {
    struct Filter {
        int code;
        // GL accepts only GL_NEAREST and GL_LINEAR for magnification, so the mipmap codes 2 to 5
        // keep just their nearest or linear half there: 4 magnifies with GL_NEAREST, 5 with
        // GL_LINEAR.
        GLint minFilter, magFilter;
        bool mipmaps;
    };
    for (const Filter& c : std::initializer_list<Filter>{
             {0, GL_NEAREST, GL_NEAREST, false},
             {1, GL_LINEAR, GL_LINEAR, false},
             {2, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, true},
             {3, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
             {4, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, true},
             {5, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
             {6, GL_LINEAR, GL_LINEAR, false},
             {-1, GL_LINEAR, GL_LINEAR, false},
         }) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TextureMinFilter(c.code), c.minFilter);
        EXPECT_EQ(TextureMagFilter(c.code), c.magFilter);
        EXPECT_EQ(IsMipmapFilter(c.code), c.mipmaps);
    }
    struct Wrap {
        int code;
        GLint wrap;
    };
    for (const Wrap& c : std::initializer_list<Wrap>{
             {0, GL_CLAMP_TO_EDGE}, {1, GL_MIRRORED_REPEAT}, {2, GL_REPEAT}, {3, GL_REPEAT}, {-7, GL_REPEAT}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TextureWrap(c.code), c.wrap);
    }
}

// Two requests that differ only in their key count as the same parameters, although SetParams does
// store the key.
TEST(TextureImage, ParametersMatchOnNamesFilterAndWrapsButNotTheKey) {
    TextureImage image;
    TextureParams params;
    params.fileName = "img/a.png";
    params.key = 7;
    image.SetParams(params);
    EXPECT_EQ(image.params.key, 7);
    TextureParams other = params;
    other.key = 8;
    EXPECT_TRUE(image.HasParams(other));
    // Lambdas without captures convert to plain function pointers, which lets five different
    // lambda types share one list. Each new value must differ from the field's default (filter 1,
    // both wraps 2), or the change would be none at all.
    for (auto change : std::initializer_list<void (*)(TextureParams&)>{
             [](TextureParams& p) { p.fileName = "img/b.png"; },
             [](TextureParams& p) { p.referenceName = "x"; },
             [](TextureParams& p) { p.filter = 5; },
             [](TextureParams& p) { p.wrapU = 0; },
             [](TextureParams& p) { p.wrapV = 1; }}) {
        // A fresh copy for each change keeps exactly one field different, so a field left out of
        // the comparison cannot hide behind another.
        TextureParams changed = params;
        change(changed);
        EXPECT_FALSE(image.HasParams(changed));
    }
}

// The canvas is a grid of 4 columns and 3 rows. The given column holds +Y, +Z and -Y from top to
// bottom; in the middle row +X lies one column to the right, -Z two and -X three, counted modulo
// 4. With column 3 and cells of 16, +X is therefore in column 0 at x 0 and -X in column 2 at x 32.
TEST(TextureImage, CanvasFacesComeFromTheirCellsOfTheCross) {
    struct Case {
        const char* what;
        int column, width, height;
        CanvasRegion faces[6]; // +X, -X, +Y, -Y, +Z, -Z
    };
    for (const Case& c : std::initializer_list<Case>{
             {"column 1, 1024 x 768", 1, 1024, 768,
              {{512, 256, 256, 256}, {0, 256, 256, 256}, {256, 0, 256, 256},
               {256, 512, 256, 256}, {256, 256, 256, 256}, {768, 256, 256, 256}}},
             {"column 0, 64 x 48", 0, 64, 48,
              {{16, 16, 16, 16}, {48, 16, 16, 16}, {0, 0, 16, 16},
               {0, 32, 16, 16}, {0, 16, 16, 16}, {32, 16, 16, 16}}},
             {"column 3 wraps round", 3, 64, 48,
              {{0, 16, 16, 16}, {32, 16, 16, 16}, {48, 0, 16, 16},
               {48, 32, 16, 16}, {48, 16, 16, 16}, {16, 16, 16, 16}}},
             // Face max(40 / 3, 64 / 4) = 16, rows 13 apart: the last row is cut at the canvas.
             {"64 x 40, not 4:3", 1, 64, 40,
              {{32, 13, 16, 16}, {0, 13, 16, 16}, {16, 0, 16, 16},
               {16, 26, 16, 14}, {16, 13, 16, 16}, {48, 13, 16, 16}}},
             // Face max(60 / 3, 40 / 4) = 20, columns 10 apart: the right columns are cut.
             {"40 x 60, tall", 2, 40, 60,
              {{30, 20, 10, 20}, {10, 20, 20, 20}, {20, 0, 20, 20},
               {20, 40, 20, 20}, {20, 20, 20, 20}, {0, 20, 20, 20}}},
         }) {
        SCOPED_TRACE(c.what);
        for (int face = 0; face < 6; ++face) {
            SCOPED_TRACE(face);
            const CanvasRegion got = CanvasFaceRegion(face, c.column, c.width, c.height);
            const CanvasRegion& want = c.faces[face];
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
        }
    }
    // A face is as large as the greater of width / 4 and height / 3. Off the 4:3 shape it is
    // larger than the cell spacing one way, so neighbouring regions overlap: at 64 x 40 by 3 rows.
    EXPECT_EQ(CanvasFaceSize(1024, 768), 256);
    EXPECT_EQ(CanvasFaceSize(64, 40), 16);
    EXPECT_EQ(CanvasFaceSize(40, 60), 20);
}

// The column is the character code modulo 4, which keeps it within 0 to 3 for any letter: '7' is
// 0x37 and gives 3, 'A' is 0x41 and gives 1. A name with nothing before the suffix gives 0.
TEST(TextureImage, CanvasColumnIsTheDigitBeforeTheSuffix) {
    struct Case {
        const char* name;
        int column;
    };
    for (const Case& c : std::initializer_list<Case>{{"img/sky0-CANVAS.png", 0},
                                                     {"img/sky1-CANVAS.png", 1},
                                                     {"img/sky2-CANVAS.jpg", 2},
                                                     {"img/sky3-CANVAS.png", 3},
                                                     {"img/sky7-CANVAS.png", 3}, // the two lowest bits
                                                     {"img/skyA-CANVAS.png", 1},
                                                     {"-CANVAS.png", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanvasColumn(c.name), c.column);
    }
}

// The names come in a fixed order by face index, R, L, U, D, F, B, and keep the path and extension
// of the name passed in.
TEST(TextureImage, FaceFilesDifferInTheLetterBeforeTheSuffix) {
    const auto names = FaceFileNames("img/skyR-FACE.jpg");
    const char* want[] = {"img/skyR-FACE.jpg", "img/skyL-FACE.jpg", "img/skyU-FACE.jpg",
                          "img/skyD-FACE.jpg", "img/skyF-FACE.jpg", "img/skyB-FACE.jpg"};
    for (int face = 0; face < 6; ++face) EXPECT_EQ(names[static_cast<size_t>(face)], want[face]);
}

// The generator restarts on every call, so equal sizes give equal bytes. Each texel takes one
// 32-bit value, stored with its highest byte first whatever the machine's byte order.
TEST(TextureImage, RandomFillStartsFromTheSameTexelsEveryTime) {
    const std::vector<uint8_t> texels = RandomTexels(3);
    // x1 = 1013904223 = 0x3C6EF35F, x2 = 0x47502932, x3 = 0xD1CCF6E9.
    const std::vector<uint8_t> want = {0x3C, 0x6E, 0xF3, 0x5F, 0x47, 0x50, 0x29, 0x32, 0xD1, 0xCC, 0xF6, 0xE9};
    EXPECT_EQ(texels, want);
    EXPECT_EQ(RandomTexels(3), texels);
    // Four bytes per texel: 32768 texels make 131072 bytes.
    EXPECT_EQ(RandomTexels(32 * 32 * 32).size(), 32u * 32 * 32 * 4);
}

// A megabyte is 1000000 here, not 1048576. The division cuts toward zero, so -1500000 gives -1,
// where rounding down would give -2.
TEST(TextureImage, MegabytesDropTheRemainder) {
    struct Case {
        int64_t counter;
        int64_t megabytes;
    };
    for (const Case& c : std::initializer_list<Case>{{0, 0},
                                                     {999999, 0},
                                                     {1000000, 1},
                                                     {6291456, 6},
                                                     {5000000000LL, 5000}, // beyond 32 bits
                                                     {-1500000, -1}}) {
        SCOPED_TRACE(c.counter);
        EXPECT_EQ(VideoMegabytes(c.counter), c.megabytes);
    }
    // The 32-bit counter has to stay unsigned throughout: read as a signed int, 4000000000 would
    // turn negative.
    EXPECT_EQ(VideoMegabytes(uint32_t{4000000000u}), 4000u); // above the int range as unsigned
    EXPECT_EQ(VideoMegabytes(uint32_t{1572864u}), 1u);
}
