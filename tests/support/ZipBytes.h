#pragma once
// Archive bytes for tests that damage a ZIP archive on purpose: whole-file
// reads, little-endian fields read and written in place, and where the
// records the tests aim at begin.
//
//   std::string bytes = ReadWholeFile(TestArchivePath());
//   const size_t first = FirstDirectoryEntry(bytes);
//   bytes = With(bytes, {{first + 38, 0xA1FF0000, 4}}); // its mode: a link
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

uint32_t GetLittle(const std::string& bytes, size_t at, int size);
void PutLittle(std::string& bytes, size_t at, uint64_t value, int size);
std::string Little(uint64_t value, int size);

// `bytes` with little-endian values written over them.
struct Patch {
    size_t at;
    uint64_t value;
    int size;
};
std::string With(std::string bytes, std::initializer_list<Patch> patches);

// The archive's end record (22 bytes, no comment) and its first central
// directory entry; npos when missing.
size_t EndRecord(const std::string& archive);
size_t FirstDirectoryEntry(const std::string& archive);
