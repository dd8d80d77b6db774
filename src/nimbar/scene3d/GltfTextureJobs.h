#pragma once
// The images of a glTF model decoded on the job pool while the model builds
// the rest, and uploaded on the main thread.
//
//   GltfTextureJobs jobs;
//   jobs.SetPoster(inline);                             // tests, benchmarks; the engine's pool otherwise
//   jobs.Start(document, table, placeholder, "mesh/a.glb", held, uploader);   // uploader: the GL's, or a test's
//   ... build the rest ...
//   while (!jobs.UploadFinishedTextures()) sleep 2 ms;  // true on the call after the last upload
//
// Each texture of the document finds its image's table entry by key (the
// CRC-32 of the image name; a texture of an unnamed image gets a key of its
// own, never shared, so each keeps its own sampler) or makes one and posts a
// job that decodes the image in its own channels; the textures of one image
// in a load share one decode. A new texture draws the placeholder until its upload. An image
// that does not decode (no bytes, corrupt, larger than the GL allows)
// finishes its order without pixels: its texture keeps the placeholder and
// one log line says why. A full table gives a texture no entry (a log line).
//
// Threads: the jobs run on workers and touch only their own order, under
// the order lock; the list grows and is polled under the same lock; the
// table, the textures and the GL stay on the main thread. The jobs read the
// image bytes in the document, which must outlive them: wait for the last
// upload before letting the document go (the destructor waits too).
#include "nimbar/scene3d/GltfTextureTable.h"
#include "nimbar/scene3d/TextureLoadOrder.h"
#include "platform/GltfDocument.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Where finished images go: the GL (GltfGlGpu.h), or a test's record.
class GltfImageUploader {
public:
    virtual ~GltfImageUploader() = default;
    // The largest side an image may have.
    virtual int GetMaxSize() const = 0;
    // The order's pixels become its texture's image; main thread.
    virtual void Upload(TextureLoadOrder& order) = 0;
};

class GltfTextureJobs {
public:
    using Job = std::function<void()>;
    using Poster = std::function<void(Job job)>;
    static constexpr int64_t kNoKey = -1;

    GltfTextureJobs();
    ~GltfTextureJobs();
    GltfTextureJobs(const GltfTextureJobs&) = delete;
    GltfTextureJobs& operator=(const GltfTextureJobs&) = delete;

    // Where jobs go; the engine's JobPool until set. A poster that runs the
    // job at once decodes inline.
    void SetPoster(Poster poster);

    // CRC-32 (zlib's) of the bytes; 0 for a length of 0 or less.
    static uint32_t NameCrc32(const char* bytes, int length);

    // Entries for every texture of the document, orders posted for the new
    // ones, whose images go to `uploader`. Each entry taken (added, or found
    // and retained) is appended to `held` once; the caller releases them.
    // Main thread.
    void Start(const platform::GltfDocument& document, GltfTextureTable& table, Texture& placeholder,
               const std::string& label, std::vector<Texture*>& held, GltfImageUploader& uploader);
    // The table entry of the document's texture `index`; null without one.
    Texture* FindTexture(const GltfTextureTable& table, int index) const;
    // Uploads what is decoded. True when every order was finished before
    // this call: the call that uploads the last image still says false.
    bool UploadFinishedTextures();
    // Forgets the orders and keys (after waiting for jobs still running).
    void Clear();

    size_t GetOrderCount() const;

private:
    // `decodingOrder`: the order decoding the image in this load (kOwnJob:
    // none yet, and this order's job will).
    void CreateOrder(const platform::GltfDocument& document, int image, int sampler, Texture& texture,
                     size_t& decodingOrder);
    void Post(size_t index);
    // The pixels of the order that decoded the image, once it has.
    void TakeDecodedImage(TextureLoadOrder& order);
    void FinishOrder(TextureLoadOrder& order);
    // No job is running (orders of an image decoded for them have none).
    bool AllDecoded() const;
    void WaitForJobs() const;

    GltfImageUploader* uploader = nullptr; // of the last Start
    Poster poster;
    std::string label; // the file of the orders being worked on, for log lines
    std::vector<int64_t> keys; // per document texture; kNoKey for a texture without an entry
    mutable std::mutex orderLock; // guards orders
    std::vector<TextureLoadOrder> orders;
};
