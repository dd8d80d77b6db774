/*
 * Reads files whole and patches little-endian fields in the bytes, so that a test can alter one
 * ZIP field and leave the rest as it was.
 */
#include "support/ZipBytes.h"

#include <fstream>
#include <iterator>

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

uint32_t GetLittle(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    // Goes from the highest byte down: the bytes 34 12 with size 2 give 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Overwrites in place and never lengthens `bytes`, so at + size must lie within it.
void PutLittle(std::string& bytes, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::string Little(uint64_t value, int size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    PutLittle(bytes, 0, value, size);
    return bytes;
}

std::string With(std::string bytes, std::initializer_list<Patch> patches) {
    for (const Patch& p : patches) PutLittle(bytes, p.at, p.value, p.size);
    return bytes;
}

// Searched from the end, since packed data further up may hold the same four bytes.
size_t EndRecord(const std::string& archive) { return archive.rfind("PK\x05\x06"); }
size_t FirstDirectoryEntry(const std::string& archive) { return archive.find("PK\x01\x02"); }
