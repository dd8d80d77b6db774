#include "support/FontBytes.h"

#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

std::vector<uint8_t> ScreenFontBytes() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector("font/PIXEARG_.TTF", bytes));
    return bytes;
}

uint32_t ReadFontField(const std::vector<uint8_t>& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

void WriteFontField(std::vector<uint8_t>& b, size_t at, int count, uint32_t v) {
    for (int i = count - 1; i >= 0; --i, v >>= 8) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}

size_t FontTableOffset(const std::vector<uint8_t>& b, const char* tag) {
    const size_t count = ReadFontField(b, 4, 2);
    for (size_t i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(12 + 16 * i)))
            return ReadFontField(b, 12 + 16 * i + 8, 4);
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
