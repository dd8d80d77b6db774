// The images of glTF models decoded by jobs and handed to an uploader,
// without GL: keys, the table entries models share and release, images
// that do not decode, the poll, a full table.
#include "nimbar/scene3d/GltfTextureJobs.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JobPool.h"
#include "nimbar/core/Log.h"
#include "nimbar/scene3d/GltfFile.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records each upload; images up to maxSize texels a side.
class RecordingUploader : public GltfImageUploader {
public:
    // Small on purpose for the bad pictures: 128x128 and 20000x2 are both refused without a large
    // upload. A test that wants them judged by a roomier limit sets this before Start.
    int maxSize = 64;
    struct Record {
        int image, width, height, channels;
        TextureParams params;
    };
    int GetMaxSize() const override { return maxSize; }
    // Only the order's description is copied, so a record stays readable after the order is gone.
    // Records stand in upload order, which the tests rely on when they index them by texture.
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
    // Emptying the list afterwards leaves the destructor nothing to repeat. A job must not post
    // through this same poster while it runs, since adding to the vector would break the loop over
    // it.
    void RunAll() {
        for (auto& job : jobs) job();
        jobs.clear();
    }
    std::vector<GltfTextureJobs::Job> jobs;
};

// With this poster each job has run by the time Start returns, so the first poll already finds the
// results.
GltfTextureJobs::Poster Inline() {
    return [](GltfTextureJobs::Job job) { job(); };
}

// One model's side of the jobs over a table: its placeholder, its uploader,
// the entries it holds and its jobs (inline unless set otherwise).
struct ModelJobs {
    // A test that wants to hold the jobs back replaces the poster before it calls Start;
    // afterwards is too late, because Start has posted them.
    explicit ModelJobs(GltfTextureTable& table_) : table(table_) { jobs.SetPoster(Inline()); }
    void Start(const platform::GltfDocument& document, const std::string& label) {
        jobs.Start(document, table, placeholder, label, held, uploader);
    }
    Texture* Find(int index) const { return jobs.FindTexture(table, index); }

    GltfTextureTable& table;
    // Entries without pixels of their own alias this very object, so a ModelJobs must stay where
    // it is once started.
    Texture placeholder;
    RecordingUploader uploader;
    std::vector<Texture*> held;
    // Declared last so that it goes first: the jobs wait for their orders when they go, and the
    // table reference, placeholder, uploader and held list must still be there.
    GltfTextureJobs jobs;
};

// A function that returns a value cannot use ASSERT, so a failed read is reported and the test
// carries on with whatever the document then holds.
platform::GltfDocument Read(const std::string& path) {
    platform::GltfDocument document;
    EXPECT_TRUE(ReadGltfFile(path, document)) << path;
    return document;
}

// Polls until the jobs say everything is finished; the number of polls.
int PollUntilFinished(GltfTextureJobs& jobs) {
    // Starts at 1 because the loop condition polls once before the first increment: true at once
    // gives 1, false then true gives 2. It gives up after 100 polls and does not wait between
    // them, so it suits jobs that have already run.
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
    // The third value, for nine digits, is the well-known check value of CRC-32. A length of zero
    // or less gives 0 whatever the text holds, the same as for an empty name.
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
    ModelJobs model(table);
    Log::Get().Clear();
    model.Start(document, "bad.glb");
    // The first poll uploads what there is and answers false, the second has nothing left and
    // answers true.
    EXPECT_EQ(PollUntilFinished(model.jobs), 2) << "everything was decoded before the first poll";
    // One record for six images: those without pixels never reach the uploader, yet they count as
    // finished, or the poll would never turn true.
    ASSERT_EQ(model.uploader.uploads.size(), 1u);
    EXPECT_EQ(model.uploader.uploads[0].image, 4) << "only the good picture";
    const std::string log = Log::Get().GetText();
    for (const char* line : {"image 0 does not decode", "image 1 has no bytes in the file",
                             "image 2 is 128x128, more than the largest side of 64",
                             "image 3 is 20000x2, more than the largest side of 64",
                             "image 5 is refused: a damaged JPEG Huffman table"}) {
        SCOPED_TRACE(line);
        // The label in the line is the one given to Start, not the path the document was read
        // from. The count of exactly one rules out a second report from a later poll.
        EXPECT_EQ(CountOf(log, std::string("[gltf] bad.glb: ") + line + "; its texture keeps the placeholder\n"), 1) << log;
    }
    for (int i : {0, 1, 2, 3, 5}) {
        Texture* texture = model.Find(i);
        ASSERT_NE(texture, nullptr);
        // The alias is still switched on after the load has finished, so these textures go on
        // showing the placeholder of the model that started them.
        EXPECT_EQ(texture->alias, &model.placeholder);
        EXPECT_EQ(texture->aliasOn, 1);
    }
}

TEST(GltfTextureJobs, ThePollTurnsTrueOnTheCallAfterTheLastUpload) {
    const platform::GltfDocument document = Read("gltf/two-meshes.glb");
    GltfTextureTable table;
    ModelJobs model(table);
    HeldJobs pending;
    GltfTextureJobs& jobs = model.jobs;
    const auto& uploads = model.uploader.uploads;
    // Must come before Start, or the inline poster would decode both pictures inside it and there
    // would be no state in between to look at.
    jobs.SetPoster(pending.Poster());
    model.Start(document, "two.glb");
    ASSERT_EQ(pending.jobs.size(), 2u);
    EXPECT_FALSE(jobs.UploadFinishedTextures());
    EXPECT_TRUE(uploads.empty());
    // Only the first picture is ready now, so the next poll uploads that one and leaves the other
    // waiting: a poll never blocks on unfinished work.
    pending.jobs[0]();
    EXPECT_FALSE(jobs.UploadFinishedTextures());
    EXPECT_EQ(uploads.size(), 1u);
    pending.jobs[1]();
    EXPECT_FALSE(jobs.UploadFinishedTextures()) << "the call that uploads the last image";
    EXPECT_EQ(uploads.size(), 2u);
    EXPECT_TRUE(jobs.UploadFinishedTextures());
    EXPECT_EQ(uploads.size(), 2u);

    // Same table, but a document that orders no pictures. With no last upload to report, the very
    // first poll may answer true.
    ModelJobs none(table);
    none.Start(Read("gltf/no-meshes.glb"), "none.glb");
    EXPECT_TRUE(none.jobs.UploadFinishedTextures()) << "no orders: finished at once";
}

TEST(GltfTextureJobs, UploadsTakeTheSamplersFilterAndWrapsAndTheImagesOwnChannels) {
    const platform::GltfDocument document = Read("gltf/filters.glb");
    GltfTextureTable table;
    ModelJobs model(table);
    model.Start(document, "filters.glb");
    PollUntilFinished(model.jobs);
    const auto& uploads = model.uploader.uploads;
    // Filter 0 is NEAREST, 1 is LINEAR, and 2 to 5 are the mipmap filters in the order of
    // GltfTextureGlTest's table for the same file. Wrap 0 clamps, 1 mirrors and 2 repeats. A
    // texture without a sampler gets 1, 2, 2.
    struct Case {
        int filter, wrapU, wrapV;
    };
    // NEAREST / CLAMP, MIRROR; LINEAR / MIRROR, REPEAT; the four mipmap filters; no sampler.
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 0}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2}, {1, 2, 2}};
    ASSERT_EQ(uploads.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const TextureParams& p = uploads[i].params;
        EXPECT_EQ(p.filter, cases[i].filter);
        EXPECT_EQ(p.wrapU, cases[i].wrapU);
        EXPECT_EQ(p.wrapV, cases[i].wrapV);
        EXPECT_EQ(p.fileName, "filters-" + std::to_string(i) + "_generated_");
        // The key is the CRC of the bare name, without the 11 characters of "_generated_". For
        // "filters-3_generated_", 20 characters long, that leaves the 9 of "filters-3".
        EXPECT_EQ(p.key, GltfTextureJobs::NameCrc32(p.fileName.c_str(), static_cast<int>(p.fileName.size()) - 11));
        EXPECT_EQ(uploads[i].channels, 4);
    }
}

TEST(GltfTextureJobs, ImagesOfOneNameAreDecodedOnceAndUnnamedOnesNeverShared) {
    GltfTextureTable table;
    ModelJobs a(table), b(table);
    HeldJobs pending;
    a.jobs.SetPoster(pending.Poster());
    b.jobs.SetPoster(pending.Poster());
    // Two textures of one named picture in one file: one entry, one decode.
    platform::GltfDocument twice = Read("gltf/quad.glb");
    // A second texture that points at the same image, so the document asks for one named picture
    // twice.
    twice.textures.push_back(twice.textures[0]);
    a.Start(twice, "twice.glb");
    EXPECT_EQ(pending.jobs.size(), 1u);
    EXPECT_EQ(a.Find(0), a.Find(1));
    // Another model of the same table with a picture of that name decodes nothing.
    const platform::GltfDocument again = Read("gltf/quad.glb");
    // No decode has run yet, so b finds the entry by its name alone: sharing does not depend on
    // the pixels being ready.
    b.Start(again, "again.glb");
    EXPECT_EQ(pending.jobs.size(), 1u);
    ASSERT_EQ(b.held.size(), 1u);
    EXPECT_EQ(b.held[0], a.held[0]);
    // One use per model: a counts once although two of its textures show the entry.
    EXPECT_EQ(table.GetUsers(*a.held[0]), 2);
    // The held decode must run before the polls, which would otherwise stop at their limit without
    // an upload.
    pending.RunAll();
    PollUntilFinished(a.jobs);
    PollUntilFinished(b.jobs);

    // A picture without a name is never shared.
    const platform::GltfDocument unnamed = Read("assimp/BoxTextured-glTF-Binary/BoxTextured.glb");
    // Both get the same document and the same label, so nothing but the rule for unnamed pictures
    // can keep their entries apart.
    ModelJobs c(table), d(table);
    c.Start(unnamed, "box.glb");
    d.Start(unnamed, "box.glb");
    ASSERT_EQ(c.held.size(), 1u);
    ASSERT_EQ(d.held.size(), 1u);
    EXPECT_NE(c.held[0], d.held[0]);
    EXPECT_EQ(c.held[0]->params.fileName, "box.glb#0_generated_");
    // One entry that a and b share, one of c and one of d.
    EXPECT_EQ(table.GetCount(), 3);
    PollUntilFinished(c.jobs);
    PollUntilFinished(d.jobs);
}

TEST(GltfTextureJobs, TexturesOfOneUnnamedPictureKeepTheirOwnSamplersAndShareOneDecode) {
    // Nine textures: picture p (of three, none named) with sampler s (of three) is texture 3p + s.
    const platform::GltfDocument document = Read("gltf/shared-image-samplers.glb");
    GltfTextureTable table;
    ModelJobs model(table);
    HeldJobs pending;
    model.jobs.SetPoster(pending.Poster());
    model.Start(document, "samplers.glb");
    // Decoding goes by image and entries go by texture. That split lets three decodes serve nine
    // textures that each need their own filter and wraps.
    EXPECT_EQ(pending.jobs.size(), 3u) << "one decode per picture";
    EXPECT_EQ(table.GetCount(), 9) << "an entry per texture";
    pending.RunAll();
    PollUntilFinished(model.jobs);
    struct Sampler {
        int filter, wrapU, wrapV;
    };
    // NEAREST / CLAMP, MIRROR; LINEAR / MIRROR, REPEAT; NEAREST / REPEAT, CLAMP.
    const Sampler samplers[] = {{0, 0, 1}, {1, 1, 2}, {0, 2, 0}};
    const auto& uploads = model.uploader.uploads;
    // Each entry still gets its own upload, in texture order: uploads[5] is image 1 with sampler
    // 2.
    ASSERT_EQ(uploads.size(), 9u);
    for (int t = 0; t < 9; ++t) {
        SCOPED_TRACE(t);
        const Sampler& want = samplers[t % 3];
        const RecordingUploader::Record& upload = uploads[static_cast<size_t>(t)];
        EXPECT_EQ(upload.image, t / 3);
        EXPECT_EQ(upload.params.filter, want.filter);
        EXPECT_EQ(upload.params.wrapU, want.wrapU);
        EXPECT_EQ(upload.params.wrapV, want.wrapV);
        EXPECT_EQ(upload.width, 2) << "the shared decode's pixels";
        Texture* texture = model.Find(t);
        ASSERT_NE(texture, nullptr);
        // Each texture is compared with all those before it, 36 pairs in total, so no two of the
        // nine share an entry.
        for (int other = 0; other < t; ++other) EXPECT_NE(model.Find(other), texture) << other;
    }
}

TEST(GltfTextureJobs, AFullTableGivesATextureNoEntryAndALogLine) {
    GltfTextureTable table;
    // Leaves exactly one free place: 127 of 128 entries, under the different keys 1000 to 1126.
    // The file below needs two.
    for (int i = 0; i < GltfTextureTable::kCapacity - 1; ++i) ASSERT_NE(table.Add(1000 + i), nullptr);
    ModelJobs model(table);
    Log::Get().Clear();
    // The document is a temporary that goes at the end of this statement; the inline poster has
    // run the decode by then.
    model.Start(Read("gltf/two-meshes.glb"), "two.glb");
    PollUntilFinished(model.jobs);
    EXPECT_EQ(table.GetCount(), GltfTextureTable::kCapacity);
    EXPECT_NE(model.Find(0), nullptr);
    // A texture that found no place is a null pointer, which users of FindTexture have to expect.
    // It is neither held nor uploaded, and the rest of the load goes on and still finishes.
    EXPECT_EQ(model.Find(1), nullptr);
    EXPECT_EQ(model.held.size(), 1u);
    EXPECT_EQ(model.uploader.uploads.size(), 1u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[gltf] two.glb: texture 1 gets no entry, the texture table is full (128)\n"), 1);
}

TEST(GltfTextureJobs, ATableEntryGoesWithItsLastUserAndItsPlaceIsTakenAgain) {
    GltfTextureTable table;
    // A new entry starts with one user, the caller of Add. Retain makes it two, so it takes two
    // calls of Release to remove it.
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
    // After the last Release neither the key nor the count remembers the first entry, so the new
    // one is again the only one.
    Texture* second = table.Add(8);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.Find(8), second);
}

TEST(GltfTextureJobs, ManyLoadsAtOnceOnThePoolFinishEveryOrder) {
    // Models of one table, their jobs on the engine's four workers together,
    // polled while the workers write back: each upload once, none lost.
    struct File {
        const char* path;
        size_t pictures; // decoded with pixels
    };
    // With a limit of 4096 the bad file yields two pictures, the good one and the 128x128 one; the
    // one 20000 texels wide is still refused.
    const File files[] = {{"gltf/filters.glb", 7}, {"gltf/channels.glb", 4}, {"gltf/bad-images.glb", 2},
                          {"assimp/BoxTextured-glTF-Binary/BoxTextured.glb", 1}};
    // Each round starts with a fresh table, which gives the threads eight chances to interleave
    // differently.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        GltfTextureTable table;
        std::vector<platform::GltfDocument> documents;
        // Held by pointer, because entries alias a model's placeholder and its jobs were handed
        // its uploader and list; growing the vector must not move them.
        std::vector<std::unique_ptr<ModelJobs>> models;
        for (const File& file : files) {
            documents.push_back(Read(file.path));
            models.push_back(std::make_unique<ModelJobs>(table));
            models.back()->uploader.maxSize = 4096;
            models.back()->jobs.SetPoster([](GltfTextureJobs::Job job) { JobPool::Get().Post(std::move(job)); });
        }
        // Starting waits until the vector of documents is complete. Reading another one could move
        // the earlier ones while workers use them.
        for (size_t i = 0; i < models.size(); ++i) models[i]->Start(documents[i], files[i].path);
        for (bool finished = false; !finished;) {
            finished = true;
            // The &= has no short cut, so each pass polls all models, even after one has answered
            // false. A finished model is polled again and has to keep answering true. There is no
            // limit: a lost order would show as a test that never ends.
            for (auto& model : models) finished &= model->jobs.UploadFinishedTextures();
        }
        for (size_t i = 0; i < models.size(); ++i) {
            EXPECT_EQ(models[i]->uploader.uploads.size(), files[i].pictures) << files[i].path;
            for (Texture* texture : models[i]->held) table.Release(*texture);
        }
        // Zero shows that each use taken during the loads was given back exactly once.
        EXPECT_EQ(table.GetCount(), 0);
    }
}
