#include "nimbar/core/ZipDirectory.h"

#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <fstream>

namespace {

// Record layouts of the ZIP format (all little-endian).
constexpr uint32_t kEndSignature = 0x06054b50;         // end of central directory, 22 bytes + comment
constexpr uint32_t kZip64LocatorSignature = 0x07064b50; // just before the end record, 20 bytes
constexpr uint32_t kZip64EndSignature = 0x06064b50;     // ZIP64 end record, at least 56 bytes
constexpr uint32_t kEntrySignature = 0x02014b50;        // central directory entry, 46 bytes + name etc.
constexpr size_t kEndSize = 22, kZip64LocatorSize = 20, kZip64EndSize = 56, kEntrySize = 46;
constexpr size_t kLongestComment = 0xFFFF;

uint64_t Little(const std::string& bytes, size_t at, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}
uint16_t U16(const std::string& bytes, size_t at) { return static_cast<uint16_t>(Little(bytes, at, 2)); }
uint32_t U32(const std::string& bytes, size_t at) { return static_cast<uint32_t>(Little(bytes, at, 4)); }
uint64_t U64(const std::string& bytes, size_t at) { return Little(bytes, at, 8); }

bool ReadAt(std::ifstream& file, uint64_t offset, uint64_t size, std::string& bytes) {
    bytes.assign(static_cast<size_t>(size), '\0');
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return file && static_cast<uint64_t>(file.gcount()) == size;
}

// The offset of the last end-record signature in the file's tail whose
// comment fits in the file, or -1.
int64_t FindEndRecord(const std::string& tail, uint64_t tailStart, uint64_t fileSize) {
    for (size_t at = tail.size() - kEndSize + 1; at-- > 0;)
        if (U32(tail, at) == kEndSignature && tailStart + at + kEndSize + U16(tail, at + 20) <= fileSize)
            return static_cast<int64_t>(tailStart + at);
    return -1;
}

bool NeedsZip64(const std::string& end) {
    return U16(end, 10) == 0xFFFF || U32(end, 12) == 0xFFFFFFFFu || U32(end, 16) == 0xFFFFFFFFu;
}

// Unix file modes ride in the high half of an entry's external attributes.
// A data archive holds plain files only; a link would be followed by reading
// as many bytes as it claims to hold, whatever that claim is.
bool IsLink(uint32_t externalAttributes) {
    constexpr uint32_t kTypeMask = 0xF000, kLinkType = 0xA000;
    return (externalAttributes >> 16 & kTypeMask) == kLinkType;
}

} // namespace

bool ZipDirectory::Fail(std::string reason) {
    crcs.clear();
    spellings.clear();
    error = std::move(reason);
    return false;
}

bool ZipDirectory::Load(const std::string& archivePath) {
    crcs.clear();
    spellings.clear();
    error.clear();
    std::ifstream file(archivePath, std::ios::binary | std::ios::ate);
    if (!file) return Fail("cannot be opened");
    const uint64_t fileSize = static_cast<uint64_t>(file.tellg());
    if (fileSize < kEndSize) return Fail("is too short for a ZIP archive");

    const uint64_t tailSize = std::min<uint64_t>(fileSize, kEndSize + kLongestComment);
    std::string tail;
    if (!ReadAt(file, fileSize - tailSize, tailSize, tail)) return Fail("cannot be read");
    const int64_t endAt = FindEndRecord(tail, fileSize - tailSize, fileSize);
    if (endAt < 0) return Fail("has no end-of-directory record");
    const std::string end = tail.substr(static_cast<size_t>(static_cast<uint64_t>(endAt) - (fileSize - tailSize)), kEndSize);
    if (U16(end, 4) != 0 || U16(end, 6) != 0 || U16(end, 8) != U16(end, 10)) return Fail("spans several disks");

    Extent extent{U16(end, 10), U32(end, 12), static_cast<uint64_t>(endAt)};
    if (NeedsZip64(end) && !ReadZip64Extent(file, extent)) return false;
    return ReadEntries(file, extent);
}

bool ZipDirectory::ReadZip64Extent(std::ifstream& file, Extent& extent) {
    std::string locator, record;
    if (extent.end < kZip64LocatorSize + kZip64EndSize || !ReadAt(file, extent.end - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        U32(locator, 0) != kZip64LocatorSignature)
        return Fail("has ZIP64 sizes without a ZIP64 locator");
    const uint64_t recordAt = U64(locator, 8);
    if (recordAt > extent.end - kZip64LocatorSize - kZip64EndSize || !ReadAt(file, recordAt, kZip64EndSize, record) ||
        U32(record, 0) != kZip64EndSignature)
        return Fail("has a ZIP64 locator pointing outside the file");
    if (U32(record, 16) != 0 || U32(record, 20) != 0 || U64(record, 24) != U64(record, 32))
        return Fail("spans several disks");
    extent = {U64(record, 32), U64(record, 40), recordAt};
    return true;
}

bool ZipDirectory::ReadEntries(std::ifstream& file, const Extent& extent) {
    // The directory lies just before its end record; with data in front of
    // the archive its recorded offset is off by that much, so it is not used.
    if (extent.size > extent.end) return Fail("records a directory larger than the file");
    if (extent.count > extent.size / kEntrySize) return Fail("records more entries than its directory can hold");
    std::string bytes;
    if (!ReadAt(file, extent.end - extent.size, extent.size, bytes)) return Fail("cannot be read");

    size_t at = 0;
    for (uint64_t i = 0; i < extent.count; ++i) {
        if (bytes.size() - at < kEntrySize || U32(bytes, at) != kEntrySignature)
            return Fail("has a damaged directory entry " + std::to_string(i));
        const size_t nameSize = U16(bytes, at + 28);
        const size_t recordSize = kEntrySize + nameSize + U16(bytes, at + 30) + U16(bytes, at + 32);
        if (bytes.size() - at < recordSize) return Fail("has directory entry " + std::to_string(i) + " running past its end");
        std::string name = bytes.substr(at + kEntrySize, nameSize);
        if (IsLink(U32(bytes, at + 38))) return Fail("holds a symbolic link, \"" + name + "\"");
        AddEntry(std::move(name), U32(bytes, at + 16));
        at += recordSize;
    }
    return true;
}

void ZipDirectory::AddEntry(std::string name, uint32_t crc) {
    if (!name.empty() && name.back() == '/') return; // a folder holds no bytes
    const auto [spelling, newSpelling] = spellings.emplace(ToLowerAscii(name), name);
    if (!newSpelling && spelling->second != name) spelling->second.reset();
    const auto [it, added] = crcs.emplace(std::move(name), crc);
    if (!added) it->second.reset();
}

const std::string* ZipDirectory::FindSpelling(const std::string& name) const {
    const auto it = spellings.find(ToLowerAscii(name));
    return it != spellings.end() && it->second ? &*it->second : nullptr;
}

const uint32_t* ZipDirectory::FindCrc(const std::string& name) const {
    const auto it = crcs.find(name);
    return it != crcs.end() && it->second ? &*it->second : nullptr;
}
