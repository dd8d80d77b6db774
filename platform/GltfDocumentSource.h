#pragma once
// The parsed file behind a GltfDocument: the records point into its buffers.
// Only the two files of the document include it (and with it the parser).
#include "platform/GltfDocument.h"

#include <tiny_gltf.h>

#include <cstdint>
#include <vector>

namespace platform {

struct GltfDocument::Source {
    tinygltf::Model model;
    std::vector<bool> viewInBuffer; // per buffer view: its bytes lie inside its buffer
    std::vector<std::vector<uint8_t>> expanded; // packed elements of sparse accessors and those without a view
};

} // namespace platform
