/*
 * Turns the textures of a glTF document into table entries and load orders, decodes the images in
 * posted jobs and uploads the results on the calling thread. Start settles a key for each texture
 * that has an image and makes an order where the table had no entry. The job fills that order in,
 * and UploadFinishedTextures, called repeatedly, hands its pixels to the uploader. Workers and the
 * main thread meet in the order list under orderLock; a job knows its order by index, since the
 * list may move in memory as it grows.
 */
#include "nimbar/scene3d/GltfTextureJobs.h"

#include "nimbar/core/Crc32.h"
#include "nimbar/core/JobPool.h"
#include "nimbar/core/Log.h"
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace {

using Document = platform::GltfDocument;

constexpr const char* kGeneratedSuffix = "_generated_";

// Keys of textures whose image has no name: above every CRC-32, one per
// texture and load, so they are never shared and each keeps its sampler.
int64_t nextOwnKey = int64_t{1} << 32;

// The sampler's minification filter and wraps as texture parameter codes.
int FilterCode(int minFilter) {
    switch (minFilter) {
    case GL_NEAREST: return 0;
    case GL_NEAREST_MIPMAP_NEAREST: return 2;
    case GL_LINEAR_MIPMAP_NEAREST: return 3;
    case GL_NEAREST_MIPMAP_LINEAR: return 4;
    case GL_LINEAR_MIPMAP_LINEAR: return 5;
    default: return 1; // GL_LINEAR, or none given
    }
}

int WrapCode(int wrap) {
    switch (wrap) {
    case GL_CLAMP_TO_EDGE: return 0;
    case GL_MIRRORED_REPEAT: return 1;
    default: return 2;
    }
}

// What a job hands back.
struct Decoded {
    platform::DecodedImage image;
    std::string failure;
};

// On a worker: the header's size is checked before anything is decoded.
Decoded Decode(const uint8_t* bytes, size_t size, int maxSize) {
    Decoded result;
    // The decoder takes its length as an int, so a size beyond INT_MAX is turned away before the
    // cast. Each failure text becomes the middle of FinishOrder's log line, as in "image 3 does
    // not decode; its texture keeps the placeholder".
    if (!bytes || size == 0 || size > INT_MAX) {
        result.failure = "has no bytes in the file";
        return result;
    }
    const int length = static_cast<int>(size);
    platform::ImageInfo info;
    if (!platform::ReadImageInfo(bytes, length, info)) {
        result.failure = info.refusal ? std::string("is refused: ") + info.refusal : "does not decode";
        return result;
    }
    // A side equal to the limit passes: with a limit of 4096, 4096x4096 is decoded and 4097x16 is
    // not.
    if (info.width > maxSize || info.height > maxSize) {
        result.failure = "is " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                         ", more than the largest side of " + std::to_string(maxSize);
        return result;
    }
    result.image = platform::DecodeImage8(bytes, length, false);
    if (!result.image.pixels || result.image.channels < 1 || result.image.channels > 4) {
        // Drops any pixels as well, because FinishOrder tells success from failure by the pixels
        // alone.
        result.image = {};
        result.failure = "does not decode";
    }
    return result;
}

// With the label mesh/a.glb, unnamed image 3 is called mesh/a.glb#3.
std::string ImageName(const Document::Image& image, const std::string& label, int index) {
    return image.name.empty() ? label + "#" + std::to_string(index) : image.name;
}

} // namespace

// The pool is looked up when a job is posted, not here, so a poster set before Start leaves it
// untouched.
GltfTextureJobs::GltfTextureJobs() : poster([](Job job) { JobPool::Get().Post(std::move(job)); }) {}

GltfTextureJobs::~GltfTextureJobs() { WaitForJobs(); }

void GltfTextureJobs::WaitForJobs() const {
    // A job still running would write into a list that is gone.
    while (!AllDecoded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GltfTextureJobs::SetPoster(Poster poster_) { poster = std::move(poster_); }

uint32_t GltfTextureJobs::NameCrc32(const char* bytes, int length) {
    return length > 0 ? Crc32(bytes, static_cast<size_t>(length)) : 0;
}

void GltfTextureJobs::Start(const Document& document, GltfTextureTable& table, Texture& placeholder,
                            const std::string& label_, std::vector<Texture*>& held, GltfImageUploader& uploader_) {
    label = label_;
    uploader = &uploader_;
    keys.assign(document.textures.size(), kNoKey);
    // Per image: the order of this load whose job decodes it, for the other
    // textures of an unnamed image (entries of their own, one decode).
    std::vector<size_t> decodingOrder(document.images.size(), TextureLoadOrder::kOwnJob);
    for (size_t i = 0; i < document.textures.size(); ++i) {
        const Document::Texture& source = document.textures[i];
        if (source.image < 0) continue; // the reader logged it
        const Document::Image& image = document.images[static_cast<size_t>(source.image)];
        // A name's CRC-32 stays below 1 << 32, where the own keys begin, so the two kinds cannot
        // meet. Two textures of one unnamed image get, say, 4294967296 and 4294967297: two
        // entries, but the second order borrows the first one's decode.
        const int64_t key = image.name.empty()
                                ? nextOwnKey++
                                : NameCrc32(image.name.data(), static_cast<int>(std::min<size_t>(image.name.size(), INT_MAX)));
        if (Texture* found = table.Find(key)) {
            // Two textures of one named image lead here within a single load. The load counts as
            // one user however many of its textures share the entry, so it retains the entry only
            // when held lacks it.
            if (std::find(held.begin(), held.end(), found) == held.end()) {
                table.Retain(*found);
                held.push_back(found);
            }
            keys[i] = key;
            continue;
        }
        Texture* texture = table.Add(key);
        if (!texture) {
            Log::Get().Print("[gltf] %s: texture %zu gets no entry, the texture table is full (%d)\n", label.c_str(), i,
                             GltfTextureTable::kCapacity);
            continue;
        }
        keys[i] = key;
        held.push_back(texture);
        // Set before CreateOrder, which copies the texture's params into the order.
        texture->params.fileName = ImageName(image, label, source.image) + kGeneratedSuffix;
        texture->alias = &placeholder; // drawn until the upload
        texture->aliasOn = 1;
        CreateOrder(document, source.image, source.sampler, *texture, decodingOrder[static_cast<size_t>(source.image)]);
    }
}

void GltfTextureJobs::CreateOrder(const Document& document, int image, int sampler, Texture& texture,
                                  size_t& decodingOrder) {
    TextureLoadOrder order;
    order.image = image;
    order.decodedBy = decodingOrder;
    const Document::Image& source = document.images[static_cast<size_t>(image)];
    order.encoded = source.bytes;
    order.encodedSize = source.size;
    order.maxSize = uploader->GetMaxSize();
    order.texture = &texture;
    order.params = texture.params;
    if (sampler >= 0) {
        const Document::Sampler& s = document.samplers[static_cast<size_t>(sampler)];
        order.params.filter = FilterCode(s.minFilter);
        order.params.wrapU = WrapCode(s.wrapS);
        order.params.wrapV = WrapCode(s.wrapT);
    }
    size_t index = 0;
    {
        // The lock ends with this block, because Post takes the same mutex and one thread cannot
        // lock it twice.
        std::lock_guard<std::mutex> lock(orderLock);
        index = order.index = orders.size();
        orders.push_back(std::move(order));
    }
    if (decodingOrder != TextureLoadOrder::kOwnJob) return; // its image is being decoded already
    // Written through the reference into Start's per-image list, so a later texture of this image
    // finds this order's index instead of kOwnJob.
    decodingOrder = index;
    Post(index);
}

void GltfTextureJobs::Post(size_t index) {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    int maxSize = 0;
    {
        std::lock_guard<std::mutex> lock(orderLock);
        bytes = orders[index].encoded;
        size = orders[index].encodedSize;
        maxSize = orders[index].maxSize;
    }
    // Posted with the lock released, since a poster that runs the job at once locks the mutex on
    // this same thread. The job takes the lock just to store its result, so a long decode does not
    // hold up polling.
    poster([this, index, bytes, size, maxSize] {
        Decoded result = Decode(bytes, size, maxSize);
        std::lock_guard<std::mutex> lock(orderLock);
        TextureLoadOrder& order = orders[index];
        order.width = result.image.width;
        order.height = result.image.height;
        order.channels = result.image.channels;
        order.pixels = std::move(result.image.pixels);
        order.failure = std::move(result.failure);
        order.decoded = true;
    });
}

bool GltfTextureJobs::UploadFinishedTextures() {
    std::lock_guard<std::mutex> lock(orderLock);
    const bool finished = std::all_of(orders.begin(), orders.end(), [](const auto& o) { return o.uploaded; });
    // Before any upload lets go of the pixels that orders of one image share.
    for (TextureLoadOrder& order : orders)
        if (!order.decoded && order.decodedBy != TextureLoadOrder::kOwnJob) TakeDecodedImage(order);
    for (TextureLoadOrder& order : orders)
        if (order.decoded && !order.uploaded) FinishOrder(order);
    return finished;
}

void GltfTextureJobs::TakeDecodedImage(TextureLoadOrder& order) {
    // decodedBy names an order with a job of its own, never another borrower, so one step reaches
    // the pixels. Had that order been uploaded first, its pixels would be gone and this texture
    // would keep the placeholder.
    const TextureLoadOrder& from = orders[order.decodedBy];
    if (!from.decoded) return;
    order.pixels = from.pixels;
    order.width = from.width;
    order.height = from.height;
    order.channels = from.channels;
    order.failure = from.failure;
    order.decoded = true;
}

void GltfTextureJobs::FinishOrder(TextureLoadOrder& order) {
    if (order.pixels) {
        uploader->Upload(order);
        order.pixels.reset();
    } else if (order.decodedBy == TextureLoadOrder::kOwnJob) { // one line per image
        Log::Get().Print("[gltf] %s: image %d %s; its texture keeps the placeholder\n", label.c_str(), order.image,
                         order.failure.c_str());
    }
    // A failed order is marked too, or UploadFinishedTextures would never return true.
    order.uploaded = true;
}

bool GltfTextureJobs::AllDecoded() const {
    std::lock_guard<std::mutex> lock(orderLock);
    // Borrowing orders are passed over because they have no job: UploadFinishedTextures completes
    // them, and WaitForJobs would block the thread that has to call it.
    return std::all_of(orders.begin(), orders.end(),
                       [](const auto& o) { return o.decoded || o.decodedBy != TextureLoadOrder::kOwnJob; });
}

Texture* GltfTextureJobs::FindTexture(const GltfTextureTable& table, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= keys.size() || keys[static_cast<size_t>(index)] == kNoKey) return nullptr;
    // Goes through the key rather than a kept pointer, so a released and emptied entry gives null.
    return table.Find(keys[static_cast<size_t>(index)]);
}

void GltfTextureJobs::Clear() {
    // Waits before locking, because the jobs need the lock to store their results. The table
    // entries stay; releasing them is up to Start's caller.
    WaitForJobs();
    std::lock_guard<std::mutex> lock(orderLock);
    orders.clear();
    keys.clear();
}

size_t GltfTextureJobs::GetOrderCount() const {
    std::lock_guard<std::mutex> lock(orderLock);
    return orders.size();
}
