/*
 * Builds a packed copy of an accessor's elements in two passes: base elements or zeros first, then
 * the sparse values over them. ExpandGltfAccessor has the block checked before it writes any
 * element, so the second pass can turn each index into an offset without testing it again. No
 * state is kept between calls, and a refusal comes back as text.
 */
#include "platform/GltfSparse.h"

#include "platform/GltfDocument.h"

#include <cstring>

namespace platform {

namespace {

uint32_t ReadSparseIndex(const GltfSparseBlock& block, size_t entry) {
    return ReadGltfIndex(block.indices + entry * GltfIndexSize(block.indexType), block.indexType);
}

// Why the block's indices cannot be applied; empty when they can.
std::string IndicesProblem(const GltfSparseBlock& block, size_t count) {
    // Must come first: it refuses index types of size 0, which the loop below would read as four
    // bytes at one unmoving address.
    std::string why = GltfSparseShapeProblem(static_cast<long long>(block.count), block.indexType, count);
    if (!why.empty()) return why;
    for (size_t entry = 0; entry < block.count; ++entry) {
        const uint32_t index = ReadSparseIndex(block, entry);
        if (index >= count) return "index " + std::to_string(index) + " of " + std::to_string(count) + " elements";
        // Strictly rising, so no element is written twice: 2, 5, 5 is refused at its third entry.
        if (entry > 0 && index <= ReadSparseIndex(block, entry - 1))
            return "index " + std::to_string(index) + " follows " + std::to_string(ReadSparseIndex(block, entry - 1));
    }
    return {};
}

} // namespace

std::string GltfSparseShapeProblem(long long blockCount, int indexType, size_t count) {
    // An accessor of 0 elements therefore refuses every block.
    if (blockCount < 1 || static_cast<unsigned long long>(blockCount) > count)
        return "count " + std::to_string(blockCount) + " is not 1 to " + std::to_string(count);
    if (!GltfIndexSize(indexType)) return "indices are not unsigned integers";
    return {};
}

size_t GltfIndexSize(int indexType) {
    switch (indexType) {
    case GltfComponent_UnsignedByte: return 1;
    case GltfComponent_UnsignedShort: return 2;
    case GltfComponent_UnsignedInt: return 4;
    default: return 0;
    }
}

uint32_t ReadGltfIndex(const uint8_t* at, int indexType) {
    switch (indexType) {
    case GltfComponent_UnsignedByte: return *at;
    case GltfComponent_UnsignedShort: {
        uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    // Any other type is also read as four bytes, so check GltfIndexSize before calling.
    default: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    }
}

std::string ExpandGltfAccessor(const GltfElements& elements, const GltfSparseBlock* sparse, std::vector<uint8_t>& packed) {
    packed.clear();
    if (sparse) {
        std::string why = IndicesProblem(*sparse, elements.count);
        if (!why.empty()) return why;
    }
    const size_t size = elements.elementSize;
    packed.assign(elements.count * size, 0);
    // With stride 16 and size 12, element 2 goes from byte 32 to byte 24.
    if (elements.base)
        for (size_t e = 0; e < elements.count; ++e)
            std::memcpy(&packed[e * size], elements.base + e * elements.stride, size);
    // Values are read by entry but written by index: at size 12, entry 1 with index 5 goes from
    // byte 12 to byte 60.
    if (sparse)
        for (size_t entry = 0; entry < sparse->count; ++entry)
            std::memcpy(&packed[ReadSparseIndex(*sparse, entry) * size], sparse->values + entry * size, size);
    return {};
}

} // namespace platform
