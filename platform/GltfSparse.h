#pragma once
// The elements of a glTF accessor packed into one array: its base elements
// (or zeros for an accessor without a buffer view) with a sparse block's
// values written over them at its indices, as glTF 2.0 defines it.
//
//   GltfSparseBlock block{2, GltfComponent_UnsignedShort, indexBytes, valueBytes};
//   std::vector<uint8_t> packed;
//   std::string why = ExpandGltfAccessor({base, stride, count, 12}, &block, packed);
//   if (why.empty()) ... packed holds count x 12 bytes ...
//
// The caller has checked that the base elements and the block's bytes lie
// inside their buffers; this checks the block's own rules: its shape
// (GltfSparseShapeProblem), and each index below the accessor's count and
// above the one before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct GltfElements {
    const uint8_t* base; // the first element; null: every element is zeros
    size_t stride;       // bytes from one base element to the next
    size_t count;
    size_t elementSize;
};

struct GltfSparseBlock {
    size_t count;          // entries
    int indexType;         // GltfComponent of the indices
    const uint8_t* indices; // count indices, packed
    const uint8_t* values;  // count elements, packed
};

// Why a block of `blockCount` indices of `indexType` cannot serve an
// accessor of `count` elements (a count of 1 to `count`, unsigned integer
// indices); empty when it can.
std::string GltfSparseShapeProblem(long long blockCount, int indexType, size_t count);
// Bytes of one index of `indexType`; 0 for a type that is not an unsigned integer.
size_t GltfIndexSize(int indexType);
// The unsigned integer of `indexType` at `at` (little-endian, any alignment).
uint32_t ReadGltfIndex(const uint8_t* at, int indexType);

// Fills `packed` with the elements (elementSize bytes each, no gaps); with a
// block, its values at its indices. Empty when done; otherwise why the block
// is refused, and `packed` is left empty.
std::string ExpandGltfAccessor(const GltfElements& elements, const GltfSparseBlock* sparse, std::vector<uint8_t>& packed);

} // namespace platform
