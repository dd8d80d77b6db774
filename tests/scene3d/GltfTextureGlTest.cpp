// glTF pictures on the GPU: exact texels of a real file (against
// ImageMagick's reading of the same picture), one format per channel
// count, the samplers' filters and wraps, the placeholder while a picture
// is on its way, pictures that do not decode, and models sharing a table.
#include "nimbar/scene3d/GltfModel.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/scene3d/GltfFile.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The log is emptied before each test because several of them count exact lines in it, and a line
// left by an earlier test would spoil the count. TearDown runs after the test body's own models
// and tables are gone, so the shared images are freed last.
class GltfTextureGl : public testing::Test {
protected:
    void SetUp() override { Log::Get().Clear(); }
    void TearDown() override { TextureImage::FreeAll(); }
};

// Level 0 of a texture in `format` (1 to 4 bytes a texel), rows packed.
std::vector<uint8_t> LevelBytes(GLuint texture, GLenum format, int channels) {
    // The size is asked of the GPU and not passed in, so a texture stored at a wrong size shows up
    // as a wrong byte count in the callers' checks.
    const GLint width = TextureLevelParameter(texture, GL_TEXTURE_WIDTH);
    const GLint height = TextureLevelParameter(texture, GL_TEXTURE_HEIGHT);
    std::vector<uint8_t> bytes(static_cast<size_t>(width * height * channels));
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // With an alignment of 4 a row of 211 RGB texels, 633 bytes, would be padded to 636, and the
    // read would need more room than the packed vector has. The earlier alignment is put back
    // afterwards, as it is state of the whole context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, format, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes.size()), bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return bytes;
}

// Runs each job at once and counts them.
struct CountingPoster {
    // The returned function keeps a pointer to this struct, so the struct must outlive each model
    // it is handed to. A job has finished by the time the call that posted it returns.
    GltfTextureJobs::Poster Poster() {
        return [this](GltfTextureJobs::Job job) {
            ++posted;
            job();
        };
    }
    int posted = 0;
};

} // namespace

TEST_F(GltfTextureGl, APicturesTexelsAreTheOnesImageMagickReads) {
    GltfModel model;
    ASSERT_TRUE(model.Load("assimp/BoxTextured-glTF-Binary/BoxTextured.glb"));
    Texture* texture = model.FindTexture(0);
    ASSERT_NE(texture, nullptr);
    const GLuint name = texture->GetGLTexture();
    ASSERT_NE(name, 0u);
    // The internal format follows the channel count of the decoded picture, not the way the file
    // stores it: palette entries come out as three channels, so GL_RGB8.
    EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8) << "a palette picture of 3 channels";
    EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_WIDTH), 211);
    const std::string expected = ReadWholeFile(NIMBAR_BOX_TEXTURED_RGB);
    // The reference is raw RGB with no header: 211 x 211 x 3 = 133563 bytes. Checking the length
    // first keeps a wrong or missing reference file from looking like wrong texels.
    ASSERT_EQ(expected.size(), 211u * 211u * 3u);
    const std::vector<uint8_t> got = LevelBytes(name, GL_RGB, 3);
    // Comparing inside EXPECT_TRUE makes a mismatch print the note alone, where EXPECT_EQ would
    // dump both strings of 133563 bytes.
    EXPECT_TRUE(std::string(got.begin(), got.end()) == expected) << "rows of 633 bytes, unpadded";
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Texture] alloc image assimp/BoxTextured-glTF-Binary/BoxTextured.glb#0_generated_ (211x211)"), 1);
}

TEST_F(GltfTextureGl, EachChannelCountGetsAFormatOfItsOwn) {
    GltfModel model;
    ASSERT_TRUE(model.Load("gltf/channels.glb"));
    struct Case {
        GLenum internalFormat, format;
    };
    // Indexed by n - 1: texture 0 has one channel and texture 3 has four.
    const Case cases[] = {{GL_R8, GL_RED}, {GL_RG8, GL_RG}, {GL_RGB8, GL_RGB}, {GL_RGBA8, GL_RGBA}};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const GLuint name = model.FindTexture(n - 1)->GetGLTexture();
        EXPECT_EQ(TextureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(cases[n - 1].internalFormat));
        // Texel (x, y) holds 10 (3y + x) + 40 c + n in channel c, y from the picture's top.
        const std::vector<uint8_t> bytes = LevelBytes(name, cases[n - 1].format, n);
        // The loops below index by this size, so a wrong one has to end the test here. For the
        // last byte with n = 4, texel (2, 1) and channel 3, the index is 5 * 4 + 3 = 23 and the
        // value 50 + 120 + 4 = 174, which still fits a byte. Row 0 of the level is the picture's
        // top row, so the upload does not flip it.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(3 * 2 * n));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < n; ++c)
                    EXPECT_EQ(bytes[static_cast<size_t>((y * 3 + x) * n + c)], 10 * (y * 3 + x) + 40 * c + n);
    }
}

TEST_F(GltfTextureGl, SamplersGiveTheirFiltersWrapsAndMipmaps) {
    GltfModel model;
    ASSERT_TRUE(model.Load("gltf/filters.glb"));
    struct Case {
        GLint min, mag, wrapS, wrapT, levels;
    };
    // The level count follows the minifying filter: the four MIPMAP filters get a chain of 3
    // levels, plain NEAREST and LINEAR a single one. The last row is a texture without a sampler,
    // which ends up LINEAR and REPEAT with no mipmaps.
    const Case cases[] = {{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, 1},
                          {GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_REPEAT, 1},
                          {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE, 3},
                          {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REPEAT, 3},
                          {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT, GL_REPEAT, 3},
                          {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 3},
                          {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 1}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const GLuint name = model.FindTexture(static_cast<int>(i))->GetGLTexture();
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_MIN_FILTER), cases[i].min);
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_MAG_FILTER), cases[i].mag);
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_S), cases[i].wrapS);
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_T), cases[i].wrapT);
        // GL reports a level count here only for storage allocated as immutable and 0 otherwise,
        // so this also shows how the texture was allocated.
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_IMMUTABLE_LEVELS), cases[i].levels);
    }
}

TEST_F(GltfTextureGl, TexturesOfOneUnnamedPictureWrapAndFilterAsTheirOwnSamplersSay) {
    GltfModel model;
    ASSERT_TRUE(model.Load("gltf/shared-image-samplers.glb"));
    struct Sampler {
        GLint min, wrapS, wrapT;
    };
    const Sampler samplers[] = {{GL_NEAREST, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT},
                                {GL_LINEAR, GL_MIRRORED_REPEAT, GL_REPEAT},
                                {GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE}};
    // Each picture is told by its colour, so a texel proves which picture a texture got. Texture
    // 5, for example, is picture 5 / 3 = 1, green, through sampler 5 % 3 = 2: NEAREST, REPEAT,
    // CLAMP.
    const std::array<uint8_t, 4> pictures[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // Texture 3p + s shows picture p through sampler s.
    for (int t = 0; t < 9; ++t) {
        SCOPED_TRACE(t);
        const Sampler& want = samplers[t % 3];
        const GLuint name = model.FindTexture(t)->GetGLTexture();
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_MIN_FILTER), want.min);
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_S), want.wrapS);
        EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_T), want.wrapT);
        EXPECT_EQ(ReadTexel(name, 1, 1), pictures[t / 3]);
    }
}

TEST_F(GltfTextureGl, ATextureShowsThePlaceholderUntilItsPictureIsUploaded) {
    platform::GltfDocument document;
    // The jobs are driven by hand here and not through GltfModel, since Load would already have
    // finished the decoding before the test could look at the state in between.
    ASSERT_TRUE(ReadGltfFile("gltf/quad.glb", document));
    Texture placeholder;
    GltfGpu& gpu = GltfGpu::Current();
    gpu.LoadPlaceholder(placeholder, GltfModel::kPlaceholderFile);
    const GLuint fade = placeholder.GetGLTexture();
    // Later checks compare texture names with this one, and a 0 would make them meaningless.
    ASSERT_NE(fade, 0u);
    EXPECT_EQ(ReadTexel(fade, 0, 0)[3], 0) << "BlackFade.png: transparent at the left";
    EXPECT_EQ(ReadTexel(fade, 15, 0)[3], 255) << "and opaque at the right";

    GltfTextureTable table;
    std::vector<Texture*> held;
    std::vector<GltfTextureJobs::Job> pending;
    {
        // The jobs live in a block of their own: they go before the entries in held are released
        // and before the pending list they post to.
        GltfTextureJobs jobs;
        // This poster only stores the job, so nothing is decoded until the loop below calls it.
        jobs.SetPoster([&pending](GltfTextureJobs::Job job) { pending.push_back(std::move(job)); });
        jobs.Start(document, table, placeholder, "quad.glb", held, gpu);
        // The table entry exists as soon as Start returns, long before its pixels do, so a
        // material can already point at it.
        Texture& texture = *jobs.FindTexture(table, 0);
        EXPECT_EQ(texture.GetGLTexture(), fade);
        EXPECT_FALSE(jobs.UploadFinishedTextures());
        EXPECT_EQ(texture.GetGLTexture(), fade) << "decoding";
        // After the decode the polls answer false, then true: the first one does the upload, and
        // the next finds nothing left to do.
        for (auto& job : pending) job();
        EXPECT_FALSE(jobs.UploadFinishedTextures());
        EXPECT_TRUE(jobs.UploadFinishedTextures());
        const GLuint own = texture.GetGLTexture();
        EXPECT_NE(own, fade);
        EXPECT_EQ(ReadTexel(own, 0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255})) << "quad-picture's first texel";
    }
    // Start put one use per entry into held, and with no model to give them back the test does it.
    for (Texture* texture : held) table.Release(*texture);
}

TEST_F(GltfTextureGl, PicturesThatDoNotDecodeLetTheLoadEndAtOnceAndKeepThePlaceholder) {
    GltfModel model;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(model.Load("gltf/bad-images.glb"));
    // A picture that never decoded used to keep the load waiting for ever.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    // No picture, no bytes, 20000 texels wide, a refused JPEG: the placeholder. The 128 x 128 one and the
    // good one: their own.
    const GLuint fade = model.placeholder.GetGLTexture();
    // Texture 2, 128 texels a side, is fine here because the limit is the GPU's own. The recording
    // uploader of the jobs tests stops at 64 and refuses the same picture.
    for (int i : {0, 1, 3, 5}) EXPECT_EQ(model.FindTexture(i)->GetGLTexture(), fade) << i;
    for (int i : {2, 4}) EXPECT_NE(model.FindTexture(i)->GetGLTexture(), fade) << i;
    EXPECT_EQ(CountOf(Log::Get().GetText(), "its texture keeps the placeholder\n"), 4);
}

TEST_F(GltfTextureGl, ModelsSharingATableDecodeAPictureOnceAndKeepItForEachOther) {
    GltfTextureTable table;
    CountingPoster counted;
    // Declared after the table and the counter, so that both models go before the things they use.
    GltfModel a, b;
    a.SetJobPoster(counted.Poster());
    b.SetJobPoster(counted.Poster());
    ASSERT_TRUE(a.Load("gltf/shared-a.glb", &table));
    ASSERT_TRUE(b.Load("gltf/shared-b.glb", &table));
    EXPECT_EQ(counted.posted, 1) << "the second model's picture of that name comes from the first";
    Texture* shared = b.FindTexture(0);
    EXPECT_EQ(shared, a.FindTexture(0));
    // The material of b points at the shared entry itself, not at a copy, so it sees the picture a
    // uploaded.
    EXPECT_EQ(b.materials[0]->textures[GltfTextureRole_Albedo], shared);
    // This gives back only a's use; b's keeps the entry and its GL texture alive. The second
    // Unload below drops the last use, and the table is empty.
    a.Unload();
    EXPECT_EQ(table.GetCount(), 1);
    const GLuint name = shared->GetGLTexture();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(ReadTexel(name, 0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255})) << "a's blue picture, still there";
    b.Unload();
    EXPECT_EQ(table.GetCount(), 0);
}
