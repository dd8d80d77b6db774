// The images of glTF models decoded by jobs and handed to an uploader,
// without GL: keys, the table entries models share and release, images
// that do not decode, the poll, a full table.
#include "nimbar/scene3d/GltfTextureJobs.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/scene3d/GltfFile.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records each upload; images up to 64 texels a side.
class RecordingUploader : public GltfImageUploader {
public:
    struct Record {
        int image, width, height, channels;
        TextureParams params;
    };
    int GetMaxSize() const override { return 64; }
    void Upload(TextureLoadOrder& order) override {
        uploads.push_back({order.image, order.width, order.height, order.channels, order.params});
    }
    std::vector<Record> uploads;
};

// Jobs run when the test says so, on the test's thread, and at the latest
// when this goes (declare it after the jobs it holds for, so it goes first:
// the jobs wait for their orders when they go).
struct HeldJobs {
    ~HeldJobs() { RunAll(); }
    GltfTextureJobs::Poster Poster() {
        return [this](GltfTextureJobs::Job job) { jobs.push_back(std::move(job)); };
    }
    void RunAll() {
        for (auto& job : jobs) job();
        jobs.clear();
    }
    std::vector<GltfTextureJobs::Job> jobs;
};

GltfTextureJobs::Poster Inline() {
    return [](GltfTextureJobs::Job job) { job(); };
}

platform::GltfDocument Read(const std::string& path) {
    platform::GltfDocument document;
    EXPECT_TRUE(ReadGltfFile(path, document)) << path;
    return document;
}

// Polls until the jobs say everything is finished; the number of polls.
int PollUntilFinished(GltfTextureJobs& jobs) {
    int polls = 1;
    while (!jobs.UploadFinishedTextures() && polls < 100) ++polls;
    return polls;
}

} // namespace

TEST(GltfTextureJobs, NamesAreKeyedByZlibsCrc32AndNothingByZero) {
    struct Case {
        const char* text;
        int length;
        uint32_t crc;
    };
    for (const Case& c : std::initializer_list<Case>{{"", 0, 0u},
                                                     {"123456789", 9, 0xCBF43926u},
                                                     {"a", 1, 0xE8B7BE43u},
                                                     {"abc", 0, 0u},
                                                     {"abc", -1, 0u}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GltfTextureJobs::NameCrc32(c.text, c.length), c.crc);
    }
}

TEST(GltfTextureJobs, ImagesThatDoNotDecodeFinishWithoutPixelsAndKeepThePlaceholder) {
    const platform::GltfDocument document = Read("gltf/bad-images.glb");
    GltfTextureTable table;
    Texture placeholder;
    RecordingUploader uploader;
    std::vector<Texture*> held;
    GltfTextureJobs jobs;
    jobs.SetPoster(Inline());
    Log::Get().Clear();
    jobs.Start(document, table, placeholder, "bad.glb", held, uploader);
    EXPECT_EQ(PollUntilFinished(jobs), 2) << "everything was decoded before the first poll";
    ASSERT_EQ(uploader.uploads.size(), 1u);
    EXPECT_EQ(uploader.uploads[0].image, 4) << "only the good picture";
    const std::string log = Log::Get().GetText();
    for (const char* line : {"image 0 does not decode", "image 1 has no bytes in the file",
                             "image 2 is 128x128, more than the largest side of 64",
                             "image 3 is 20000x2, more than the largest side of 64"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(CountOf(log, std::string("[gltf] bad.glb: ") + line + "; its texture keeps the placeholder\n"), 1) << log;
    }
    for (int i = 0; i < 4; ++i) {
        Texture* texture = jobs.FindTexture(table, i);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->alias, &placeholder);
        EXPECT_EQ(texture->aliasOn, 1);
    }
}

TEST(GltfTextureJobs, ThePollTurnsTrueOnTheCallAfterTheLastUpload) {
    const platform::GltfDocument document = Read("gltf/two-meshes.glb");
    GltfTextureTable table;
    Texture placeholder;
    RecordingUploader uploader;
    std::vector<Texture*> held;
    GltfTextureJobs jobs;
    HeldJobs pending;
    jobs.SetPoster(pending.Poster());
    jobs.Start(document, table, placeholder, "two.glb", held, uploader);
    ASSERT_EQ(pending.jobs.size(), 2u);
    EXPECT_FALSE(jobs.UploadFinishedTextures());
    EXPECT_TRUE(uploader.uploads.empty());
    pending.jobs[0]();
    EXPECT_FALSE(jobs.UploadFinishedTextures());
    EXPECT_EQ(uploader.uploads.size(), 1u);
    pending.jobs[1]();
    EXPECT_FALSE(jobs.UploadFinishedTextures()) << "the call that uploads the last image";
    EXPECT_EQ(uploader.uploads.size(), 2u);
    EXPECT_TRUE(jobs.UploadFinishedTextures());
    EXPECT_EQ(uploader.uploads.size(), 2u);

    GltfTextureJobs none;
    none.Start(Read("gltf/no-meshes.glb"), table, placeholder, "none.glb", held, uploader);
    EXPECT_TRUE(none.UploadFinishedTextures()) << "no orders: finished at once";
}

TEST(GltfTextureJobs, UploadsTakeTheSamplersFilterAndWrapsAndTheImagesOwnChannels) {
    const platform::GltfDocument document = Read("gltf/filters.glb");
    GltfTextureTable table;
    Texture placeholder;
    RecordingUploader uploader;
    std::vector<Texture*> held;
    GltfTextureJobs jobs;
    jobs.SetPoster(Inline());
    jobs.Start(document, table, placeholder, "filters.glb", held, uploader);
    PollUntilFinished(jobs);
    struct Case {
        int filter, wrapU, wrapV;
    };
    // NEAREST / CLAMP, MIRROR; LINEAR / MIRROR, REPEAT; the four mipmap filters; no sampler.
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 0}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2}, {1, 2, 2}};
    ASSERT_EQ(uploader.uploads.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const TextureParams& p = uploader.uploads[i].params;
        EXPECT_EQ(p.filter, cases[i].filter);
        EXPECT_EQ(p.wrapU, cases[i].wrapU);
        EXPECT_EQ(p.wrapV, cases[i].wrapV);
        EXPECT_EQ(p.fileName, "filters-" + std::to_string(i) + "_generated_");
        EXPECT_EQ(p.key, GltfTextureJobs::NameCrc32(p.fileName.c_str(), static_cast<int>(p.fileName.size()) - 11));
        EXPECT_EQ(uploader.uploads[i].channels, 4);
    }
}

TEST(GltfTextureJobs, ImagesOfOneNameAreDecodedOnceAndUnnamedOnesNeverShared) {
    GltfTextureTable table;
    Texture placeholder;
    RecordingUploader uploader;
    std::vector<Texture*> heldA, heldB;
    GltfTextureJobs a, b;
    HeldJobs pending;
    a.SetPoster(pending.Poster());
    b.SetPoster(pending.Poster());
    // Two textures of one named picture in one file: one entry, one decode.
    platform::GltfDocument twice = Read("gltf/quad.glb");
    twice.textures.push_back(twice.textures[0]);
    a.Start(twice, table, placeholder, "twice.glb", heldA, uploader);
    EXPECT_EQ(pending.jobs.size(), 1u);
    EXPECT_EQ(a.FindTexture(table, 0), a.FindTexture(table, 1));
    // Another model of the same table with a picture of that name decodes nothing.
    const platform::GltfDocument again = Read("gltf/quad.glb");
    b.Start(again, table, placeholder, "again.glb", heldB, uploader);
    EXPECT_EQ(pending.jobs.size(), 1u);
    ASSERT_EQ(heldB.size(), 1u);
    EXPECT_EQ(heldB[0], heldA[0]);
    EXPECT_EQ(table.GetUsers(*heldA[0]), 2);
    pending.RunAll();
    PollUntilFinished(a);
    PollUntilFinished(b);

    // A picture without a name is never shared.
    const platform::GltfDocument unnamed = Read("assimp/BoxTextured-glTF-Binary/BoxTextured.glb");
    std::vector<Texture*> heldC, heldD;
    GltfTextureJobs c, d;
    c.SetPoster(Inline());
    d.SetPoster(Inline());
    c.Start(unnamed, table, placeholder, "box.glb", heldC, uploader);
    d.Start(unnamed, table, placeholder, "box.glb", heldD, uploader);
    ASSERT_EQ(heldC.size(), 1u);
    ASSERT_EQ(heldD.size(), 1u);
    EXPECT_NE(heldC[0], heldD[0]);
    EXPECT_EQ(heldC[0]->params.fileName, "box.glb#0_generated_");
    EXPECT_EQ(table.GetCount(), 3);
    PollUntilFinished(c);
    PollUntilFinished(d);
}

TEST(GltfTextureJobs, AFullTableGivesATextureNoEntryAndALogLine) {
    GltfTextureTable table;
    for (int i = 0; i < GltfTextureTable::kCapacity - 1; ++i) ASSERT_NE(table.Add(1000 + i), nullptr);
    Texture placeholder;
    RecordingUploader uploader;
    std::vector<Texture*> held;
    GltfTextureJobs jobs;
    jobs.SetPoster(Inline());
    Log::Get().Clear();
    jobs.Start(Read("gltf/two-meshes.glb"), table, placeholder, "two.glb", held, uploader);
    PollUntilFinished(jobs);
    EXPECT_EQ(table.GetCount(), GltfTextureTable::kCapacity);
    EXPECT_NE(jobs.FindTexture(table, 0), nullptr);
    EXPECT_EQ(jobs.FindTexture(table, 1), nullptr);
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(uploader.uploads.size(), 1u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[gltf] two.glb: texture 1 gets no entry, the texture table is full (128)\n"), 1);
}

TEST(GltfTextureJobs, ATableEntryGoesWithItsLastUserAndItsPlaceIsTakenAgain) {
    GltfTextureTable table;
    Texture* first = table.Add(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->params.key, 7);
    table.Retain(*first);
    EXPECT_EQ(table.GetUsers(*first), 2);
    table.Release(*first);
    EXPECT_EQ(table.Find(7), first) << "the other user keeps it";
    table.Release(*first);
    EXPECT_EQ(table.Find(7), nullptr);
    EXPECT_EQ(table.GetCount(), 0);
    Texture* second = table.Add(8);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.Find(8), second);
}
