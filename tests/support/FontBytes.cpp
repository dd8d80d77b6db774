/*
 * Supplies fonts as byte vectors and reads or patches numbers inside them. The table lookups rest
 * on ReadFontField, and an unreadable file or absent table fails the running test without stopping
 * it.
 */
#include "support/FontBytes.h"

#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

std::vector<uint8_t> ScreenFontBytes() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector("font/PIXEARG_.TTF", bytes));
    return bytes;
}

std::string OpenTypeFontPath(const std::string& name) { return "font/otf/" + name; }

std::vector<uint8_t> OpenTypeFontBytes(const std::string& name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector(OpenTypeFontPath(name), bytes)) << name;
    return bytes;
}

std::vector<uint8_t> CorpusFontBytes(const std::string& name) {
    std::ifstream in(NIMBAR_SOURCE_DIR "/tests/fuzz/corpus/font/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Big-endian, as font files are: bytes 1, 2 give 1 * 256 + 2 = 258. The caller keeps at + count
// within `b`, and count at most 4.
uint32_t ReadFontField(const std::vector<uint8_t>& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// Fills from the last byte backwards; bits of `v` beyond `count` bytes are dropped.
void WriteFontField(std::vector<uint8_t>& b, size_t at, int count, uint32_t v) {
    for (int i = count - 1; i >= 0; --i, v >>= 8) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}

// Records of 16 bytes follow a 12-byte header, so the third starts at 44 and 0 can mean "not
// found".
size_t FontTableRecord(const std::vector<uint8_t>& b, const char* tag) {
    const size_t count = ReadFontField(b, 4, 2);
    for (size_t i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(12 + 16 * i))) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

size_t FontTableOffset(const std::vector<uint8_t>& b, const char* tag) {
    const size_t record = FontTableRecord(b, tag);
    // The table's offset follows the record's 4-byte tag and 4-byte checksum.
    return record ? ReadFontField(b, record + 8, 4) : 0;
}
