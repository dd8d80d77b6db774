#pragma once
// One image of a glTF model on its way to the GPU: decoded by a job on a
// worker, uploaded on the main thread (GltfTextureJobs).
#include "nimbar/render/texture/TextureParams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Texture;

struct TextureLoadOrder {
    static constexpr size_t kOwnJob = SIZE_MAX;

    size_t index = 0;               // in the order list
    int image = -1;                 // the document's image
    size_t decodedBy = kOwnJob;     // the order whose job decodes the image for this one too, or kOwnJob
    const uint8_t* encoded = nullptr; // the image's bytes in the document (read by the job; not owned)
    size_t encodedSize = 0;
    int maxSize = 0;                // the largest side the GL takes, read on the main thread
    std::shared_ptr<uint8_t[]> pixels; // width x height x channels, from the job; shared by the orders of one image
    int width = 0, height = 0, channels = 0;
    std::string failure;            // why the job gave no pixels
    bool decoded = false;           // the job is done, with pixels or without
    bool uploaded = false;          // finished: uploaded, or done without pixels
    Texture* texture = nullptr;     // the table entry that receives the image
    TextureParams params;           // file name "<image name>_generated_", the key, the sampler's filter and wraps
};
